#pragma once

#include <QObject>

#include <cstdint>

class QTreeWidgetItem;

namespace Ui {
class TfrmMain;
}

namespace app {

class ModeList;

// Sorting the mode list: by the clicked column, ascending, and reversed by a
// second click on the same column. The window keeps the column and the
// direction across runs.
class ModeSorting {
public:
    static constexpr int kModeColumns = 3;

    ModeSorting(Ui::TfrmMain& ui, ModeList& modes);

    // The order as stored: a column index, and 0 for ascending or any other value for descending.
    std::int32_t sortColumn() const { return SortColumn; }
    std::int32_t sortDescending() const { return SortDescending; }
    void setSortColumn(std::int32_t column) { SortColumn = column; }
    void setSortDescending(std::int32_t descending) { SortDescending = descending; }

    int lvModesCompare(const QTreeWidgetItem& first, const QTreeWidgetItem& second) const;
    void lvModesColumnClick(int column);

private:
    ModeList& modes_;
    std::int32_t SortColumn = 0;
    std::int32_t SortDescending = 0;
    QObject handlerScope_; // the handlers are bound while it lives
};

} // namespace app
