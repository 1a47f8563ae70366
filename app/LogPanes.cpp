/*
 * Feeds the two log memos and their Copy buttons. The handlers are connected with handlerScope_ as
 * their context, so they stop when LogPanes is destroyed. Test-log text passes through
 * LogParagraphs before insertion.
 */
#include "LogPanes.h"

#include "HandlerGuard.h"
#include "platform/desktop/Clipboard.h"
#include "ui_UnitMain.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace app {

namespace {

// Selects all of the memo and copies the selection; the memo keeps it selected.
void copyAll(QPlainTextEdit& memo)
{
    memo.selectAll();
    platform::copyToClipboard(memo.textCursor().selection().toPlainText());
}

} // namespace

LogPanes::LogPanes(Ui::TfrmMain& ui)
    : ui_(ui)
{
    // Logs are only read: an undo history would keep every piece ever added.
    ui_.memLog->setUndoRedoEnabled(false);
    // The same applies to the test log.
    ui_.memLogTest->setUndoRedoEnabled(false);
    QObject::connect(ui_.btCopy, &QPushButton::clicked, &handlerScope_, guarded([this] { btCopyClick(); }));
    QObject::connect(ui_.btCopyTest, &QPushButton::clicked, &handlerScope_, guarded([this] { btCopyTestClick(); }));
    QObject::connect(ui_.memLogTest, &QPlainTextEdit::textChanged, &handlerScope_,
                     guarded([this] { memLogTestChange(); }));
}

void LogPanes::clearReplyLog()
{
    ui_.memLog->clear();
}

void LogPanes::appendReplyLog(const QString& lines)
{
    ui_.memLog->appendPlainText(lines);
}

void LogPanes::clearTestLog()
{
    ui_.memLogTest->clear();
    // The paragraph counts restart with the memo, or the first new paragraph would be closed
    // early.
    testParagraphs_.clear();
}

void LogPanes::appendTestLog(const QString& text)
{
    QPlainTextEdit& memo = *ui_.memLogTest;
    QScrollBar& scroll = *memo.verticalScrollBar();
    // This is checked before inserting, since the inserted text raises the maximum.
    const bool following = scroll.value() == scroll.maximum();
    // A separate cursor leaves the user's caret and selection where they were.
    QTextCursor end(memo.document());
    end.movePosition(QTextCursor::End);
    end.insertText(testParagraphs_.laidOut(text));
    if (following)
        scroll.setValue(scroll.maximum());
}

void LogPanes::btCopyClick()
{
    // An empty log copies nothing, which leaves the clipboard as it was.
    if (!ui_.memLog->document()->isEmpty())
        copyAll(*ui_.memLog);
}

void LogPanes::btCopyTestClick()
{
    if (!ui_.memLogTest->document()->isEmpty())
        copyAll(*ui_.memLogTest);
}

void LogPanes::memLogTestChange()
{
    // Kept in step with every change, clearing included.
    ui_.btCopyTest->setEnabled(!ui_.memLogTest->document()->isEmpty());
}

} // namespace app
