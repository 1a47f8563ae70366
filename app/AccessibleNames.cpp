/*
 * Sets accessible names and descriptions on the main form's controls: each captioned field takes
 * its label's text without a trailing colon and becomes that label's buddy, and the other controls
 * get fixed names or their own button text.
 */
#include "AccessibleNames.h"

#include "ui_UnitMain.h"

#include <QLabel>

namespace app {

namespace {

QString captionWithoutColon(QString caption)
{
    // Trimmed before and after the chop, so "Serial :" gives "Serial :", then "Serial ", then
    // "Serial".
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}

void name(QWidget& control, const QString& accessibleName, const QString& description = {})
{
    // An empty description leaves any description already set in place rather than clearing it.
    control.setAccessibleName(accessibleName);
    if (!description.isEmpty())
        control.setAccessibleDescription(description);
}

} // namespace

void nameControlsForAssistiveTechnology(Ui::TfrmMain& form)
{
    // Fields whose caption is a label beside them.
    const std::pair<QLabel*, QWidget*> captioned[] = {
        {form.Label2, form.edSerial},   {form.Label3, form.edSignature}, {form.Label4, form.edVersion},
        {form.Label7, form.edHardware}, {form.Label6, form.edBootVer},   {form.Label10, form.edCopyRight},
        {form.Label1, form.cbCOM},      {form.Label5, form.edFW_File},
    };
    for (const auto& [caption, field] : captioned) {
        // setBuddy relates the label to the field, and a mnemonic in the label's text, if it has
        // one, then moves focus to the field.
        caption->setBuddy(field);
        name(*field, captionWithoutColon(caption->text()));
    }
    // The check box's own text serves as its caption.
    name(*form.cbPower, captionWithoutColon(form.cbPower->text()), QStringLiteral("Switches the external power"));
    name(*form.edPower, QStringLiteral("Supply voltage"), QStringLiteral("In volts"));

    // The Settings page.
    name(*form.btPortProp, QStringLiteral("Port properties"),
         QStringLiteral("Shows the device properties of the chosen port"));
    // The description comes from the button's dynamic "hint" property; an unset property converts
    // to an empty string, so no description is set.
    name(*form.btRefresh, form.btRefresh->text(), form.btRefresh->property("hint").toString());
    name(*form.lvModes, QStringLiteral("Modes"),
         QStringLiteral("The adapter's operating modes; the active one is marked"));
    name(*form.memLog, QStringLiteral("Adapter replies"));
    name(*form.btCopy, form.btCopy->text(), QStringLiteral("Copies the adapter's replies"));

    // The Update page.
    name(*form.btFW_File, QStringLiteral("Choose file"), QStringLiteral("Chooses the firmware image or the mode file"));
    name(*form.edUpdateSatus, QStringLiteral("Upload status"));
    name(*form.pbUpdateProgress, QStringLiteral("Upload progress"));
    name(*form.memUpdate, QStringLiteral("Update notes"), QStringLiteral("Empty"));

    // The About page.
    name(*form.imgLogo, QStringLiteral("Product logo"));
    name(*form.imgLogo_CDV, QStringLiteral("Variant logo"));
    name(*form.Memo1, QStringLiteral("About notes"), QStringLiteral("Empty"));

    // The Test page.
    name(*form.memLogTest, QStringLiteral("Self-test output"));
    name(*form.btRunTest, form.btRunTest->text(), QStringLiteral("Runs the adapter's self-test"));
    name(*form.btCopyTest, form.btCopyTest->text(), QStringLiteral("Copies the self-test output"));
}

} // namespace app
