/*
 * Orders the mode list by one column in one direction. The constructor gives the list a comparison
 * that reads SortColumn and SortDescending, makes the header clickable, and sends each header
 * click to lvModesColumnClick. That method updates those two values and re-sorts the list.
 */
#include "ModeSorting.h"

#include "HandlerGuard.h"
#include "ModeList.h"
#include "protocol/ModeOrder.h"
#include "ui_UnitMain.h"

#include <QHeaderView>

namespace app {

ModeSorting::ModeSorting(Ui::TfrmMain& ui, ModeList& modes)
    : modes_(modes)
{
    modes_.setComparison(
        [this](const QTreeWidgetItem& first, const QTreeWidgetItem& second) { return lvModesCompare(first, second); });
    QHeaderView& header = *ui.lvModes->header();
    header.setSectionsClickable(true);
    QObject::connect(&header, &QHeaderView::sectionClicked, &handlerScope_,
                     [this](int column) { runHandler([&] { lvModesColumnClick(column); }); });
}

int ModeSorting::lvModesCompare(const QTreeWidgetItem& first, const QTreeWidgetItem& second) const
{
    int result = 0;
    // A row that does not hold the sorted column yet (it is being added)
    // compares equal; the sort when the exchange ends settles its place.
    if (SortColumn >= 0 && SortColumn < kModeColumns) {
        const std::optional<QByteArray> a = ModeList::textOf(first, SortColumn);
        const std::optional<QByteArray> b = ModeList::textOf(second, SortColumn);
        if (a && b)
            result = protocol::compareSortTexts(*a, *b);
    }
    // Negating reverses the order: if compareSortTexts gives -1 for a before b, descending returns
    // 1, so b comes first.
    return SortDescending != 0 ? -result : result;
}

void ModeSorting::lvModesColumnClick(int column)
{
    if (modes_.count() == 0)
        return;
    // Clicking column 1 while column 0 is sorted starts ascending; clicking column 1 again turns
    // it descending.
    if (column == SortColumn)
        SortDescending = SortDescending == 0 ? 1 : 0;
    else
        SortDescending = 0;
    SortColumn = column;
    modes_.sort();
    modes_.showSelected();
}

} // namespace app
