/*
 * Fills the About page from the program's identity and makes two labels act as links. Handlers
 * bound in the constructor copy the style flags of lbRef_Over or lbRef_Off onto a label as the
 * mouse enters or leaves. A left click opens the web address, or an order mail built at that
 * moment, through the desktop shell, with an error box when that fails.
 */
#include "AboutPage.h"

#include "AppMessageBox.h"
#include "ContactLinks.h"
#include "HandlerGuard.h"
#include "WidgetEvents.h"
#include "adapter/ProgramIdentity.h"
#include "platform/MessageBox.h"
#include "platform/desktop/Shell.h"
#include "ui_UnitMain.h"

#include <QMouseEvent>

namespace app {

namespace {

// The product whose variant logo the page shows instead of the usual one.
constexpr char kVariantProductName[] = "CANdunVEL";

QString text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace

AboutPage::AboutPage(Ui::TfrmMain& ui, QWidget& window, std::function<QDate()> today)
    : ui_(ui)
    , window_(window)
    , today_(std::move(today))
{
    connectHandlers();
}

void AboutPage::connectHandlers()
{
    // bind() wires one label: Enter and Leave set its hover style, and a release counts as its
    // click; each handler runs through runHandler and is scoped to handlerScope_.
    const auto bind = [this](QWidget& link, void (AboutPage::*enter)(), void (AboutPage::*leave)(),
                             void (AboutPage::*click)()) {
        const auto entered = [this, enter](QEvent&) { runHandler([&] { (this->*enter)(); }); };
        const auto left = [this, leave](QEvent&) { runHandler([&] { (this->*leave)(); }); };
        onEvent(link, QEvent::Enter, entered, handlerScope_);
        onEvent(link, QEvent::Leave, left, handlerScope_);
        // A click is a left-button release over the label.
        const auto release = [this, &link, click](QEvent& event) {
            const auto& mouse = static_cast<QMouseEvent&>(event);
            // A release outside the label's rect, as when the press is dragged off it, or with
            // another button, does nothing.
            if (mouse.button() == Qt::LeftButton && link.rect().contains(mouse.position().toPoint()))
                runHandler([&] { (this->*click)(); });
        };
        onEvent(link, QEvent::MouseButtonRelease, release, handlerScope_);
    };
    bind(*ui_.lbRef, &AboutPage::lbRefMouseEnter, &AboutPage::lbRefMouseLeave, &AboutPage::lbRefClick);
    bind(*ui_.lbMail, &AboutPage::lbMailMouseEnter, &AboutPage::lbMailMouseLeave, &AboutPage::lbMailClick);
}

void AboutPage::show(const adapter::ProgramIdentity& identity)
{
    // Taken before the early return, so the mail subject follows the latest identity shown, even
    // one without a version block.
    productName_ = identity.productName;
    if (!identity.fromVersionBlock)
        return;
    ui_.lbName->setText(identity.name());
    ui_.lbVersion->setText(identity.version());
    ui_.lbCopy->setText(text(identity.legalCopyright));
    // An exact byte comparison: only that product name shows the variant logo, and every other
    // name shows the usual one.
    const bool variant = identity.productName == kVariantProductName;
    ui_.imgLogo_CDV->setVisible(variant);
    ui_.imgLogo->setVisible(!variant);
    ui_.lbRef->setText(text(identity.comments));
    ui_.lbMail->setText(text(identity.support));
    // Labels grow to the right to fit their captions.
    for (QLabel* label : {ui_.lbName, ui_.lbVersion, ui_.lbCopy, ui_.lbRef, ui_.lbMail})
        label->adjustSize();
}

void AboutPage::lbRefMouseEnter()
{
    ui_.lbRef->setFont(withFontStyle(ui_.lbRef->font(), ui_.lbRef_Over->font()));
}

void AboutPage::lbRefMouseLeave()
{
    ui_.lbRef->setFont(withFontStyle(ui_.lbRef->font(), ui_.lbRef_Off->font()));
}

void AboutPage::lbMailMouseEnter()
{
    // The mail label borrows the web label's hover and rest styles, so both links look alike.
    ui_.lbMail->setFont(withFontStyle(ui_.lbMail->font(), ui_.lbRef_Over->font()));
}

void AboutPage::lbMailMouseLeave()
{
    ui_.lbMail->setFont(withFontStyle(ui_.lbMail->font(), ui_.lbRef_Off->font()));
}

void AboutPage::lbRefClick()
{
    if (!platform::openWithShell(ui_.lbRef->text()))
        AppMessageBox(
            &window_, QStringLiteral("Error..."),
            QStringLiteral("%1 could not be opened: no web browser is set up on this desktop.").arg(ui_.lbRef->text()),
            platform::kBoxIconError);
}

void AboutPage::lbMailClick()
{
    // The link is built on each click, so its date is the day of the click, not of show().
    if (!platform::openWithShell(orderMailLink(ui_.lbMail->text(), productName_, today_())))
        AppMessageBox(&window_, QStringLiteral("Error..."),
                      QStringLiteral("No e-mail program is set up on this desktop to write the order with.\n"
                                     "Write to %1 from the one you use.")
                          .arg(ui_.lbMail->text()),
                      platform::kBoxIconError);
}

} // namespace app
