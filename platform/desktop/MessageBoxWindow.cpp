#include "MessageBoxWindow.h"

#include <QMessageBox>

namespace platform {

namespace {

QMessageBox::Icon iconOf(unsigned flags)
{
    switch (flags & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int showAsWindow(const MessageBoxCall& call)
{
    makeMessageBox(call)->exec();
    return kBoxResultOk;
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxCall& call)
{
    auto box = std::make_unique<QMessageBox>(iconOf(call.flags), call.title, call.text, QMessageBox::Ok,
                                             qobject_cast<QWidget*>(call.parent));
    // Box texts carry port names, file names and device texts from outside
    // the program: markup in them is shown as it is, never obeyed.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void showMessageBoxesAsWindows()
{
    setMessageBoxPresenter(showAsWindow);
}

} // namespace platform
