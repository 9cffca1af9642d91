#pragma once

#include <hostintf/msgbox.h>

namespace MsgBoxSeam {

// For its lifetime every message box is recorded and answered without being
// drawn (OK unless an answer is queued); starts with no answers queued and
// nothing shown, and forgets the queued answers when it ends.
class ScopedRecording
{
public:
    ScopedRecording()
    {
        clearAnswers();
        clearShown();
        setRecording(true);
    }
    ~ScopedRecording()
    {
        setRecording(false);
        clearAnswers();
    }
    ScopedRecording(const ScopedRecording &) = delete;
    ScopedRecording &operator=(const ScopedRecording &) = delete;
};

} // namespace MsgBoxSeam
