# The list frame, its dataset and grid model, the find dialog and the
# idle-time action update (part of wssgq_framework).
target_sources(wssgq_framework PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/actionupdate.h ${CMAKE_CURRENT_LIST_DIR}/actionupdate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frameimages.h ${CMAKE_CURRENT_LIST_DIR}/frameimages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/adodataset.h ${CMAKE_CURRENT_LIST_DIR}/adodataset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbgrid.h ${CMAKE_CURRENT_LIST_DIR}/dbgrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Base_ListFrame.h ${CMAKE_CURRENT_LIST_DIR}/Base_ListFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qvFindDialog.h ${CMAKE_CURRENT_LIST_DIR}/qvFindDialog.cpp
)
target_link_libraries(wssgq_framework PUBLIC wssgq_services)
