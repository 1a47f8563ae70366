// The window as a screen reader reads it, through Qt's accessibility
// interface: every control has a name that says what it is, and an upload's
// course and end are told as they happen.

#include "support/WindowFixture.h"

#include "sim/SampleFiles.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The roles a user meets as controls, each of which needs a name.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::StaticText:
    case QAccessible::Graphic:
    case QAccessible::ProgressBar:
    case QAccessible::Tree:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

struct Control {
    QString objectName;
    QAccessible::Role role;
    QString name;
    QString description;
    QString value;
    QString label; // the text of the label that relates to it
};

// Every visible control under `node`, as the accessibility tree holds it.
void collectControls(QAccessibleInterface* node, std::vector<Control>& controls)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr || child->state().invisible)
            continue;
        if (isControl(child->role())) {
            QString label;
            for (const auto& [related, relation] : child->relations(QAccessible::Label))
                label = related->text(QAccessible::Name);
            controls.push_back({child->object() ? child->object()->objectName() : QString(), child->role(),
                                child->text(QAccessible::Name), child->text(QAccessible::Description),
                                child->text(QAccessible::Value), label});
        }
        // A list's rows and a combo box's entries are its content, not controls of their own.
        if (child->role() != QAccessible::Tree && child->role() != QAccessible::ComboBox
            && child->role() != QAccessible::List)
            collectControls(child, controls);
    }
}

class Accessibility : public WindowFixture {
protected:
    // The controls of every page, each page shown in turn.
    std::vector<Control> everyPagesControls()
    {
        std::vector<Control> controls;
        QTabWidget& pages = *ui().pcOptions;
        for (int page = 0; page < pages.count(); ++page) {
            if (!pages.isTabVisible(page))
                continue;
            pages.setCurrentIndex(page);
            std::vector<Control> shown;
            collectControls(QAccessible::queryAccessibleInterface(window.get()), shown);
            for (Control& control : shown)
                if (std::none_of(controls.begin(), controls.end(),
                                 [&](const Control& known) { return known.objectName == control.objectName; }))
                    controls.push_back(std::move(control));
        }
        return controls;
    }
};

} // namespace

// Each visible control on every page has a name, and a combo box is named
// for what it is, not by the entry it shows.
TEST_F(Accessibility, EveryControlOnEveryPageHasAName)
{
    searchAdapter(); // the Test page and the power fields shown
    const std::vector<Control> controls = everyPagesControls();
    EXPECT_GE(controls.size(), 45u); // every page was walked
    for (const Control& control : controls) {
        SCOPED_TRACE(control.objectName.toStdString());
        EXPECT_FALSE(control.name.trimmed().isEmpty()) << "role " << control.role;
        // Qt names a combo box on this platform by the entry it shows; a
        // screen reader says what it is by its label, which must be there.
        if (control.role == QAccessible::ComboBox) {
            EXPECT_FALSE(control.label.isEmpty());
            EXPECT_NE(control.label, control.value);
        }
    }
    const auto named = [&](const char* objectName) {
        for (const Control& control : controls)
            if (control.objectName == QLatin1String(objectName))
                return control.name + (control.description.isEmpty() ? QString() : " / " + control.description);
        return QStringLiteral("(not found)");
    };
    // From their captions, where the layout gives one; the port box by its label.
    for (const Control& control : controls) {
        if (control.objectName == "cbCOM") {
            EXPECT_EQ(control.label, "Port:");
        }
    }
    EXPECT_EQ(named("edSignature"), "Signature");
    EXPECT_EQ(named("edBootVer"), "Bootware");
    EXPECT_EQ(named("edSerial"), "Serial Number");
    EXPECT_EQ(named("edFW_File"), "File");
    // Said in words where the caption alone does not say it.
    EXPECT_EQ(named("btPortProp"), "Port properties / Shows the device properties of the chosen port");
    EXPECT_EQ(named("edPower"), "Supply voltage / In volts");
}

// A user who cannot see the window hears the upload's course and its end.
// A screen reader speaks what changes on the control that has the focus:
// during an upload, the Run button turned Stop, whose description carries
// each step, each tenth of the pages and the last word. Qt tells assistive
// technology of each change of a description and of the progress bar's
// value; read here through the accessibility interface after every tick.
TEST_F(Accessibility, AnUploadTellsAScreenReaderItsCourseAndItsEnd)
{
    QTemporaryDir files;
    const QString image = files.filePath("image.rfw");
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sim::sampleFirmwareImage(20 * 256));
    }
    searchAdapter();
    ui().pcOptions->setCurrentWidget(ui().Update);
    ui().edFW_File->setText(image);
    ui().btUpdateRun->setFocus();
    ui().btUpdateRun->click();

    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(ui().btUpdateRun);
    QAccessibleInterface* progress = QAccessible::queryAccessibleInterface(ui().pbUpdateProgress);
    ASSERT_NE(progress->valueInterface(), nullptr);
    QStringList said;
    QStringList values;
    const auto listen = [&] {
        const QString description = button->text(QAccessible::Description);
        if (!description.isEmpty() && (said.isEmpty() || said.last() != description))
            said.append(description);
        const QString value = progress->valueInterface()->currentValue().toString();
        if (values.isEmpty() || values.last() != value)
            values.append(value);
    };
    for (int waited = 0; window->exchange().isRunning() && waited < 60000; waited += 1) {
        clock.advance(1);
        listen();
    }
    ASSERT_EQ(ui().edUpdateSatus->text(), "Updating firmware : Ok");
    EXPECT_EQ(said, (QStringList{"Waiting Connection...", "Connecting...", "Send Header...", "Wait for page request...",
                                 "Uploading: 10%", "Uploading: 20%", "Uploading: 30%", "Uploading: 40%",
                                 "Uploading: 50%", "Uploading: 60%", "Uploading: 70%", "Uploading: 80%",
                                 "Uploading: 90%", "Updating firmware", "Updating firmware : Ok"}));
    EXPECT_EQ(values.last(), "20");
    EXPECT_EQ(progress->text(QAccessible::Name), "Upload progress");
    // A page's own status is shown on the status line, and not said: the share is.
    EXPECT_FALSE(said.join(' ').contains("Page"));
}
