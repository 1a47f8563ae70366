#pragma once

#include "LogParagraphs.h"

#include <QObject>
#include <QString>

namespace Ui {
class TfrmMain;
}

namespace app {

// The two logs the window shows, the reply log on the Settings tab and the
// self-test's output on the Test tab, and copying each to the clipboard.
class LogPanes {
public:
    explicit LogPanes(Ui::TfrmMain& ui);

    void clearReplyLog();
    // Adds lines below the ones shown.
    void appendReplyLog(const QString& lines);
    void clearTestLog();
    // Adds text where the output shown ends, whatever the caret or selection
    // in the memo; follows it while the reader is at its end.
    void appendTestLog(const QString& text);

    void btCopyClick();
    void btCopyTestClick();
    void memLogTestChange();

private:
    Ui::TfrmMain& ui_;
    LogParagraphs testParagraphs_;
    QObject handlerScope_; // the handlers are bound while it lives
};

} // namespace app
