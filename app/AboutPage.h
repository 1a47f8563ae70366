#pragma once

#include <QByteArray>
#include <QDate>
#include <QObject>

#include <functional>

class QWidget;

namespace Ui {
class TfrmMain;
}

namespace adapter {
struct ProgramIdentity;
}

namespace app {

// The About page: the program's name, version and copyright, the maker's
// logo, and two links, the maker's web address and an order e-mail, styled
// as links that underline under the mouse.
class AboutPage {
public:
    // `today` is the local date, which the order e-mail's subject carries.
    AboutPage(Ui::TfrmMain& ui, QWidget& window, std::function<QDate()> today);

    // Shows what the version block says; the designed captions stay without one.
    void show(const adapter::ProgramIdentity& identity);

    void lbRefMouseEnter();
    void lbRefMouseLeave();
    void lbMailMouseEnter();
    void lbMailMouseLeave();
    void lbRefClick();
    void lbMailClick();

private:
    void connectHandlers();

    Ui::TfrmMain& ui_;
    QWidget& window_;
    std::function<QDate()> today_;
    QByteArray productName_;
    QObject handlerScope_; // the handlers are bound while it lives
};

} // namespace app
