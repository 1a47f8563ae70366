#pragma once

#include "UploadAnnouncer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

class QWidget;

namespace adapter {
class TExchange;
}

namespace fwupdate {
class TFWUpdate;
}

namespace Ui {
class TfrmMain;
}

namespace app {

class PortList;

// The Update tab: the user picks a firmware image or a mode file, then Run
// starts the upload or the repair as an exchange with the adapter, and Stop
// cancels a running upload. The status line and the progress bar show the
// upload's course.
class UpdateTab {
public:
    UpdateTab(Ui::TfrmMain& ui, QWidget& window, fwupdate::TFWUpdate& upload, adapter::TExchange& exchange,
              const PortList& ports);

    // Enables Run by its rule: a file chosen, and a found adapter unless the
    // upload goes without the update command; Stop while an upload runs.
    void EnableUpdateRun();
    bool ChooseFile(const QString& extension, QString& path);
    void btUpdateRunClick();
    void btFW_FileClick();
    void rbUploadFWClick();
    void rbAddModeClick();
    void ckbNotSearchClick();
    void edFW_FileChange();

    // The exchange has ended: Run again, and the choices as they were.
    void exchangeEnded();
    // The upload runs: Run serves as Stop, whatever clicks came since it was pressed.
    void uploadBegun();

    // The upload's course.
    void showUploadStatus(const QString& status);
    // A page's own status, shown but not announced: the share done is.
    void showPageStatus(const QString& status);
    void setUploadProgressMaximum(std::int32_t pages);
    void setUploadProgress(std::int32_t page);
    void showUploadProgressText(const QString& format);

private:
    void connectHandlers();
    void runUpload();
    void runRepair();
    // While a job started on the tab runs, its choice, its check boxes and
    // its file stay as they were when Run was pressed.
    void lockUpdateChoices();
    void unlockUpdateChoices();

    Ui::TfrmMain& ui_;
    QWidget& window_;
    fwupdate::TFWUpdate& upload_;
    adapter::TExchange& exchange_;
    const PortList& ports_;
    // The enabled state of the check boxes while a job locks them.
    std::optional<std::pair<bool, bool>> lockedCheckBoxes_;
    UploadAnnouncer announcer_;
    QObject handlerScope_; // the handlers are bound while it lives
};

} // namespace app
