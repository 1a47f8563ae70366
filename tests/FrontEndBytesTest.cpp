// The window and velmora are two front ends of one exchange: for the same
// work they send the adapter the same bytes, in the same order, each at the
// same line setting.

#include "support/RecordedBoxes.h"
#include "support/SimulatedAdapter.h"
#include "support/TestFiles.h"
#include "support/VelmoraProcess.h"

#include "adapter/Exchange.h"
#include "app/UnitMain.h"
#include "platform/desktop/FileDialog.h"
#include "sim/SampleFiles.h"
#include "ui_UnitMain.h"

#include <QFile>

#include <functional>

namespace {

bool exchangeEnds(app::TfrmMain& window)
{
    return processEventsUntil([&] { return !window.exchange().isRunning(); }, 30000);
}

void search(app::TfrmMain& window)
{
    window.form().btSearch->click();
    ASSERT_TRUE(exchangeEnds(window));
}

// What a simulated adapter at 19200 baud received while `work` ran, the
// search's tries at the faster settings included: a line for each run of
// bytes that came at one line setting, the setting and the bytes in hex.
QStringList receivedDuring(const std::function<void()>& work)
{
    QTemporaryDir folder;
    const QString received = folder.filePath(QStringLiteral("received"));
    SimulatedSetup setup({QStringLiteral("--baud"), QStringLiteral("19200"), QStringLiteral("--page-size"),
                          QStringLiteral("64"), QStringLiteral("--keep-received-settings"), received});
    EXPECT_TRUE(setup.path.startsWith("/dev/pts/")) << setup.path.toStdString();
    work();
    setup.stop();
    QFile file(received);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // The simulator writes a line for each piece it read; how the bytes fell
    // into pieces is the kernel's business, so runs at one setting are joined.
    QStringList runs;
    QString lastSetting;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QString setting = QString::fromLatin1(line.left(space));
        const QString bytes = QString::fromLatin1(line.mid(space + 1));
        if (setting == lastSetting && !runs.isEmpty())
            runs.last() += bytes;
        else
            runs.append(setting + QLatin1Char(' ') + bytes);
        lastSetting = setting;
    }
    return runs;
}

} // namespace

TEST(FrontEnds, TheWindowAndVelmoraSendTheAdapterTheSameBytesAtTheSameLineSettings)
{
    QTemporaryDir files;
    const QString imagePath = writeFile(files, QStringLiteral("image.rfw"), sim::sampleFirmwareImage(64 * 12));
    platform::setOpenFilePresenter([&](const platform::OpenFileRequest&) { return imagePath; });
    struct Case {
        const char* work;
        std::function<void(app::TfrmMain&)> inTheWindow;
        QStringList velmora;
    };
    const Case cases[] = {
        {"a search", [](app::TfrmMain& window) { search(window); }, {"identify"}},
        {"a selection",
         [](app::TfrmMain& window) {
             search(window);
             Ui::TfrmMain& ui = window.form();
             ui.lvModes->setCurrentItem(ui.lvModes->findItems(QStringLiteral("B7"), Qt::MatchExactly, 1).value(0));
             ui.btModeSelect->click();
             ASSERT_TRUE(exchangeEnds(window));
         },
         {"select", "B7"}},
        {"an upload",
         [](app::TfrmMain& window) {
             search(window);
             window.form().btFW_File->click();
             window.form().btUpdateRun->click();
             ASSERT_TRUE(exchangeEnds(window));
             EXPECT_EQ(window.form().edUpdateSatus->text(), "Updating firmware : Ok");
         },
         {"upload", imagePath, "--no-verify"}}, // the window does not look for the adapter again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        RecordedBoxes boxes;
        const QStringList fromTheWindow = receivedDuring([&] {
            app::TfrmMain window;
            window.show();
            c.inTheWindow(window);
            window.close();
        });
        EXPECT_EQ(boxes.count(), 0u);
        const QStringList fromVelmora = receivedDuring([&] {
            const VelmoraRun run = runVelmora(c.velmora);
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        });
        EXPECT_FALSE(fromTheWindow.isEmpty());
        EXPECT_EQ(fromVelmora.join('\n').toStdString(), fromTheWindow.join('\n').toStdString());
    }
    platform::setOpenFilePresenter({});
}
