/*
 * Connects the mode list's selection changes, double-clicks, mouse releases and key presses to
 * handlers, each run through runHandler and bound to handlerScope_. The handlers record the chosen
 * row in ModeList, enable Select only for a row that is not already active, and call select_ for a
 * double-click, Enter or Space.
 */
#include "ModeSelection.h"

#include "HandlerGuard.h"
#include "ModeList.h"
#include "WidgetEvents.h"
#include "ui_UnitMain.h"

#include <QKeyEvent>

namespace app {

namespace {
constexpr char kEnter = 13;
constexpr char kSpace = 32;
} // namespace

ModeSelection::ModeSelection(Ui::TfrmMain& ui, ModeList& modes, std::function<void()> select)
    : ui_(ui)
    , modes_(modes)
    , select_(std::move(select))
{
    connectHandlers();
}

void ModeSelection::connectHandlers()
{
    QTreeWidget& list = *ui_.lvModes;
    // Deselections first, as when the selection moves from one row to the next.
    const auto reportRows = [this](const QItemSelection& selected, const QItemSelection& deselected) {
        // When the selection moves, the newly selected row is reported last, so it stays as the
        // chosen row.
        for (const QItemSelection* rows : {&deselected, &selected})
            for (const QModelIndex& index : rows->indexes())
                if (index.column() == ModeList::kNumberColumn)
                    lvModesSelectItem(ui_.lvModes->itemFromIndex(index));
    };
    QObject::connect(list.selectionModel(), &QItemSelectionModel::selectionChanged, &handlerScope_,
                     [reportRows](const QItemSelection& selected, const QItemSelection& deselected) {
                         runHandler([&] { reportRows(selected, deselected); });
                     });
    const auto doubleClick = [this](QEvent&) { runHandler([this] { lvModesDblClick(); }); };
    const auto release = [this](QEvent&) { runHandler([this] { lvModesMouseUp(); }); };
    const auto keyPress = [this](QEvent& event) {
        // Enter's text is a carriage return, code 13, and Space's is code 32; keys with no text or
        // with several characters are ignored.
        const QString typed = static_cast<QKeyEvent&>(event).text();
        if (typed.size() == 1 && typed[0].unicode() < 0x80)
            runHandler([&] { lvModesKeyPress(typed[0].toLatin1()); });
    };
    // Mouse events arrive at the viewport, not at the list widget itself.
    onEvent(*list.viewport(), QEvent::MouseButtonDblClick, doubleClick, handlerScope_);
    onEvent(*list.viewport(), QEvent::MouseButtonRelease, release, handlerScope_);
    onEvent(list, QEvent::KeyPress, keyPress, handlerScope_);
}

void ModeSelection::lvModesDblClick()
{
    select_();
}

void ModeSelection::lvModesKeyPress(char key)
{
    if (key == kEnter || key == kSpace)
        select_();
}

void ModeSelection::lvModesSelectItem(QTreeWidgetItem* row)
{
    modes_.setSelectedItem(row);
    // While an exchange runs the list is disabled: the program's own
    // selections leave the button as the exchange set it.
    if (ui_.lvModes->isEnabled() && row != nullptr)
        ui_.btModeSelect->setEnabled(ModeList::stateImage(*row) != ModeList::kActiveImage);
}

void ModeSelection::lvModesMouseUp()
{
    // When no row has been chosen yet, the release leaves the list unselected.
    if (QTreeWidgetItem* chosen = modes_.selectedItem())
        modes_.select(*chosen);
}

} // namespace app
