#include <QWidget>

// The module's entry. The window has no parent: the host owns it, shows it
// and deletes it. text and value are the host's and not used.
extern "C" __attribute__((visibility("default"))) QWidget *Wssgq(const char16_t *text, int value, int *result)
{
    Q_UNUSED(text);
    Q_UNUSED(value);
    if (result)
        *result = 0;
    auto *window = new QWidget(nullptr);
    window->setWindowTitle(QStringLiteral("非标证券化投资"));
    window->resize(1069, 535);
    return window;
}
