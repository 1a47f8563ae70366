/*
 * Runs the Update tab's controls: the choice between a firmware upload and a mode-file repair, the
 * file field, the two check boxes and the Run/Stop button. Each control's handler ends in
 * EnableUpdateRun, which sets the button from the current choices. Run loads the file and asks the
 * shared TExchange to start the job on the chosen port. Once the exchange accepts it, the caption
 * turns to Stop and the choices are locked until exchangeEnded restores them. During an upload,
 * the status and progress calls update the widgets and pass each step to the announcer.
 */
#include "UpdateTab.h"

#include "AppMessageBox.h"
#include "HandlerGuard.h"
#include "PortList.h"
#include "adapter/Exchange.h"
#include "adapter/ModeFile.h"
#include "fwupdate/Unitfwupdate.h"
#include "platform/MessageBox.h"
#include "platform/desktop/FileDialog.h"
#include "protocol/ExchangeTables.h"
#include "ui_UnitMain.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace app {

namespace {

// The button's caption doubles as its state: btUpdateRunClick treats any caption other than kRun
// as Stop.
const QString kRun = QStringLiteral("Run");
const QString kStop = QStringLiteral("Stop");

} // namespace

UpdateTab::UpdateTab(Ui::TfrmMain& ui, QWidget& window, fwupdate::TFWUpdate& upload, adapter::TExchange& exchange,
                     const PortList& ports)
    : ui_(ui)
    , window_(window)
    , upload_(upload)
    , exchange_(exchange)
    , ports_(ports)
    , announcer_(*ui.btUpdateRun)
{
    connectHandlers();
}

void UpdateTab::connectHandlers()
{
    // Bound to handlerScope_, a member, so every connection is dropped once the tab is destroyed.
    QObject::connect(ui_.btUpdateRun, &QPushButton::clicked, &handlerScope_, guarded([this] { btUpdateRunClick(); }));
    QObject::connect(ui_.btFW_File, &QPushButton::clicked, &handlerScope_, guarded([this] { btFW_FileClick(); }));
    // A choice's handler runs when it becomes the selected one, not on a click that leaves it so.
    QObject::connect(ui_.rbUploadFW, &QRadioButton::toggled, &handlerScope_, [this](bool selected) {
        if (selected)
            runHandler([this] { rbUploadFWClick(); });
    });
    QObject::connect(ui_.rbAddMode, &QRadioButton::toggled, &handlerScope_, [this](bool selected) {
        if (selected)
            runHandler([this] { rbAddModeClick(); });
    });
    // Both boxes only feed the enable rule, so they share one handler.
    for (QCheckBox* box : {ui_.ckbNotSearch, ui_.ckbWait})
        QObject::connect(box, &QCheckBox::clicked, &handlerScope_, guarded([this] { ckbNotSearchClick(); }));
    QObject::connect(ui_.edFW_File, &QLineEdit::textChanged, &handlerScope_, guarded([this] { edFW_FileChange(); }));
}

void UpdateTab::EnableUpdateRun()
{
    if (upload_.IsBusy()) {
        ui_.btUpdateRun->setEnabled(true); // Stop stays usable while an upload runs
        return;
    }
    const bool fileChosen = !ui_.edFW_File->text().isEmpty();
    // Only an upload without the update command can do without a found adapter.
    if (ui_.rbUploadFW->isChecked() && ui_.ckbNotSearch->isChecked())
        ui_.btUpdateRun->setEnabled(fileChosen);
    else
        ui_.btUpdateRun->setEnabled(exchange_.adapter().found() && fileChosen);
}

bool UpdateTab::ChooseFile(const QString& extension, QString& path)
{
    platform::OpenFileRequest request;
    request.parent = &window_;
    request.title = QStringLiteral("Open");
    // The dialog opens on the current path, and `path` is changed only when the user picks a file.
    request.fileName = path;
    request.defaultExtension = extension;
    // For "RFW" this gives "RFW-files|*.rfw|All files|*.*": alternating name and pattern entries.
    request.filter = extension.toUpper() + QStringLiteral("-files|*.") + extension.toLower()
                     + QStringLiteral("|All files|*.*");
    const std::optional<QString> chosen = platform::chooseFileToOpen(request);
    if (!chosen)
        return false;
    path = *chosen;
    return true;
}

void UpdateTab::btUpdateRunClick()
{
    if (ui_.btUpdateRun->text() != kRun) {
        // Stop cancels a running upload, whatever was clicked since Run; a
        // repair runs to its end, and only the caption goes back.
        exchange_.cancel();
        ui_.btUpdateRun->setText(kRun);
    } else if (ui_.rbUploadFW->isChecked()) {
        runUpload();
    } else {
        runRepair();
    }
}

void UpdateTab::runUpload()
{
    if (exchange_.isRunning())
        return; // one exchange at a time
    // The bar restarts at zero even if the load below fails.
    ui_.pbUpdateProgress->setValue(0);
    // The image is read and checked before the update command puts the
    // adapter into its bootloader: a file that cannot be uploaded leaves the
    // adapter as it is.
    if (!upload_.LoadImage(QFile::encodeName(ui_.edFW_File->text())))
        return;
    // With no chosen port, or if the exchange declines, the caption stays Run and nothing is
    // locked.
    const std::optional<adapter::PortChoice> port = ports_.chosen();
    const adapter::UploadStart start = ui_.ckbNotSearch->isChecked() ? adapter::UploadStart::AtOnce
                                                                     : adapter::UploadStart::AfterUpdateCommand;
    if (port && exchange_.startUpload(*port, start, ui_.ckbWait->isChecked())) {
        ui_.btUpdateRun->setText(kStop);
        lockUpdateChoices();
    }
}

void UpdateTab::lockUpdateChoices()
{
    // The enabled state of the two boxes depends on the current choice, so it is saved here and
    // restored exactly on unlock.
    lockedCheckBoxes_ = std::pair{ui_.ckbNotSearch->isEnabled(), ui_.ckbWait->isEnabled()};
    const std::array<QWidget*, 5> choices{ui_.rbUploadFW, ui_.rbAddMode, ui_.ckbNotSearch, ui_.ckbWait, ui_.btFW_File};
    for (QWidget* control : choices)
        control->setEnabled(false);
}

void UpdateTab::unlockUpdateChoices()
{
    // Exchanges that this tab did not start also end in exchangeEnded, and they leave the controls
    // as they are.
    if (!lockedCheckBoxes_)
        return;
    ui_.rbUploadFW->setEnabled(true);
    ui_.rbAddMode->setEnabled(true);
    ui_.btFW_File->setEnabled(true);
    ui_.ckbNotSearch->setEnabled(lockedCheckBoxes_->first);
    ui_.ckbWait->setEnabled(lockedCheckBoxes_->second);
    lockedCheckBoxes_.reset();
}

void UpdateTab::runRepair()
{
    if (exchange_.isRunning())
        return;
    ui_.pbUpdateProgress->setValue(0);
    // A mode file that cannot be read leaves contents empty and gives the reason in problem, which
    // is shown to the user.
    const adapter::ModeFileRead modeFile = adapter::readModeFile(ui_.edFW_File->text());
    if (!modeFile.contents) {
        AppMessageBox(&window_, QStringLiteral("Error..."), modeFile.problem, platform::kBoxIconError);
        return;
    }
    const std::optional<adapter::PortChoice> port = ports_.chosen();
    if (port && exchange_.startRepair(*port, *modeFile.contents)) {
        ui_.btUpdateRun->setText(kStop);
        lockUpdateChoices();
    }
}

void UpdateTab::btFW_FileClick()
{
    QString path = ui_.edFW_File->text();
    // The dialog's filter follows the selected job: firmware images for an upload, mode files for
    // a repair.
    const QString extension = ui_.rbUploadFW->isChecked() ? QStringLiteral("RFW") : QStringLiteral("RCM");
    if (!ChooseFile(extension, path))
        return;
    // A path that is not an existing regular file is reported and leaves the field unchanged.
    if (QFileInfo(path).isFile()) {
        ui_.edFW_File->setText(path); // its change applies the enable rule
        return;
    }
    AppMessageBox(&window_, QStringLiteral("Error..."),
                  QStringLiteral("Firware file \"") + path + QStringLiteral("\" is not found."),
                  platform::kBoxIconError);
}

void UpdateTab::rbUploadFWClick()
{
    const bool upload = ui_.rbUploadFW->isChecked();
    // The two boxes only affect an upload, so they are enabled only while upload is selected.
    ui_.ckbNotSearch->setEnabled(upload);
    ui_.ckbWait->setEnabled(upload);
    EnableUpdateRun();
}

void UpdateTab::rbAddModeClick()
{
    // Repair stays selected, so that the mode-file branches can be reached.
    ui_.ckbNotSearch->setEnabled(ui_.rbUploadFW->isChecked());
    EnableUpdateRun();
}

void UpdateTab::ckbNotSearchClick()
{
    EnableUpdateRun();
}

void UpdateTab::edFW_FileChange()
{
    EnableUpdateRun();
}

void UpdateTab::exchangeEnded()
{
    // Once the exchange has ended the rule decides again; it reads the check states rather than
    // the enabled states, so running it before the unlock gives the same result.
    EnableUpdateRun();
    ui_.btUpdateRun->setText(kRun);
    unlockUpdateChoices();
}

void UpdateTab::uploadBegun()
{
    // The button is enabled here regardless of the rule, so that Stop stays reachable while the
    // upload runs.
    ui_.btUpdateRun->setEnabled(true);
    ui_.btUpdateRun->setText(kStop);
}

void UpdateTab::showUploadStatus(const QString& status)
{
    ui_.edUpdateSatus->setText(status);
    // The announcer skips empty statuses.
    announcer_.stepReached(status);
}

void UpdateTab::showPageStatus(const QString& status)
{
    ui_.edUpdateSatus->setText(status);
}

void UpdateTab::setUploadProgressMaximum(std::int32_t pages)
{
    ui_.pbUpdateProgress->setMaximum(pages);
    // The announcer's count of announced tenths restarts for the new page total.
    announcer_.pagesBegin(pages);
}

void UpdateTab::setUploadProgress(std::int32_t page)
{
    ui_.pbUpdateProgress->setValue(page);
    // With 100 pages, page 25 makes two tenths, and the announcer says "Uploading: 20%" once.
    announcer_.pagesDone(page);
}

void UpdateTab::showUploadProgressText(const QString& format)
{
    // An empty format hides the text and keeps the default percent format; any other format is
    // shown.
    ui_.pbUpdateProgress->setFormat(format.isEmpty() ? QStringLiteral("%p%") : format);
    ui_.pbUpdateProgress->setTextVisible(!format.isEmpty());
}

} // namespace app
