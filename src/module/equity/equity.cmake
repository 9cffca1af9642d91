# The equity business units: an object library, linked into the module
# library wssgq and into the equity tests (wssgq hides its symbols).
add_library(wssgq_equity OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/qvGqhqForm.h ${CMAKE_CURRENT_LIST_DIR}/qvGqhqForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GqhqSet.h ${CMAKE_CURRENT_LIST_DIR}/GqhqSet.cpp
)
set_target_properties(wssgq_equity PROPERTIES AUTOMOC ON)
target_include_directories(wssgq_equity PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(wssgq_equity PUBLIC wssgq_shell wssgq_import wssgq_framework wssgq_controls wssgq_services wssgq_hostintf Qt6::Widgets)
target_link_libraries(wssgq PRIVATE wssgq_equity)
