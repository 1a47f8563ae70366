/*
 * Drives the mode list's header with mouse clicks and checks three things: the order of the rows,
 * the sort column and direction the window reports, and the "SortCol" and "SortDir" values in the
 * stored settings. ModeSorting adds three helpers to WindowFixture: clickHeader clicks the middle
 * of one header section, column reads one column's texts top to bottom, and closeWindow closes the
 * window so tests can then read what it stored. Tests either search the adapter first or store
 * settings and start the window themselves, and restartProgram lets a second run read what the
 * first one stored.
 */
#include "support/WindowFixture.h"

#include <QHeaderView>
#include <QTest>

namespace {

// Column 0 holds the arrival number "#", so the sortable columns tested here are 1 and 2.
constexpr int kId = 1;
constexpr int kDescription = 2;

class ModeSorting : public WindowFixture {
protected:
    // The click lands on the section's centre as placed in the viewport, so a scrolled header
    // still gets it right; a section at 120 px that is 80 px wide is clicked at x = 160.
    void clickHeader(int column)
    {
        QHeaderView& header = *ui().lvModes->header();
        const QPoint middle(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                            header.height() / 2);
        // The point is in viewport coordinates, so the click goes to the viewport and not to the
        // header widget itself.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, middle);
    }
    // The rows' texts in `column`, in list order.
    QStringList column(int index)
    {
        QStringList texts;
        // Top-level items are read in their current order, so the result shows any sorting already
        // applied.
        for (int i = 0; i < ui().lvModes->topLevelItemCount(); ++i)
            texts << ui().lvModes->topLevelItem(i)->text(index);
        return texts;
    }
    void closeWindow() { window->close(); }
};

// Digits come before capital letters in text order, so the IDs beginning with "0" lead when
// sorting up.
const QStringList kIdsAscending{"00", "01", "02", "A1", "B7"};
const QStringList kIdsDescending{"B7", "A1", "02", "01", "00"};

} // namespace

// The first click on a column sorts it up and the second sorts it down; moving to another column
// starts it up again.
TEST_F(ModeSorting, ClicksOnOneColumnSortUpThenDownAndAnotherColumnStartsUpAgain)
{
    searchAdapter();
    EXPECT_EQ(column(0), (QStringList{"00", "01", "02", "03", "04"})); // arrival order by "#"

    clickHeader(kId);
    EXPECT_EQ(column(kId), kIdsAscending);
    clickHeader(kId);
    EXPECT_EQ(column(kId), kIdsDescending);
    // A direction of 1 stands for descending, and 0 for ascending.
    EXPECT_EQ(window->modeSorting().sortDescending(), 1);
    clickHeader(kDescription);
    EXPECT_EQ(column(kDescription), (QStringList{"Economy", "Stage 1", "Stage 2", "Stock", "Valet"}));
    EXPECT_EQ(window->modeSorting().sortColumn(), kDescription);
    EXPECT_EQ(window->modeSorting().sortDescending(), 0);

    // The active row stays selected wherever it moved to.
    EXPECT_EQ(ui().lvModes->selectedItems().value(0)->text(kId), "01");
}

// Two clicks leave the ID column descending, and closing stores that as column 1, direction 1.
TEST_F(ModeSorting, TheOrderIsStoredAtCloseAndAppliedToTheNextSearch)
{
    searchAdapter();
    clickHeader(kId);
    clickHeader(kId);
    closeWindow();
    EXPECT_EQ(storedSettings().value("SortCol").toInt(), kId);
    EXPECT_EQ(storedSettings().value("SortDir").toInt(), 1);

    restartProgram();
    searchAdapter();
    // Rows sort in as they arrive, before they hold an ID; the search's end settles them.
    EXPECT_EQ(column(kId), kIdsDescending);
}

// A stored direction of 7 also sorts down, and a single click then writes 0 and sorts up.
TEST_F(ModeSorting, AStoredDirectionOfSevenSortsDownAndOneClickTurnsItUp)
{
    // The port is stored as well, so the started window talks to the adapter attached next.
    storeSettings({{"SortCol", kId}, {"SortDir", 7}, {"Port", QString::fromLatin1(kAdapterPort)}});
    attachAdapter(sim::standardProfile());
    startWindow();
    search();
    EXPECT_EQ(column(kId), kIdsDescending);
    clickHeader(kId);
    EXPECT_EQ(window->modeSorting().sortDescending(), 0);
    EXPECT_EQ(column(kId), kIdsAscending);
}

// With no rows, a click changes neither the state nor what close writes, so even the unusual 7
// survives.
TEST_F(ModeSorting, AClickOnAnEmptyListChangesNothingAlsoNotWhatIsStored)
{
    storeSettings({{"SortCol", kDescription}, {"SortDir", 7}});
    startWindow();
    clickHeader(kId);
    EXPECT_EQ(window->modeSorting().sortColumn(), kDescription);
    EXPECT_EQ(window->modeSorting().sortDescending(), 7);
    closeWindow();
    EXPECT_EQ(storedSettings().value("SortCol").toInt(), kDescription);
    EXPECT_EQ(storedSettings().value("SortDir").toInt(), 7);
}

// Both 3 and -1 are refused as columns: the window falls back to 0 and writes that 0 back at
// start, before any close.
TEST_F(ModeSorting, AStoredColumnThatIsNoColumnStartsByNumberAndIsStoredAsSuch)
{
    for (const int stored : {3, -1}) {
        storeSettings({{"SortCol", stored}});
        startWindow();
        EXPECT_EQ(window->modeSorting().sortColumn(), 0) << stored;
        EXPECT_EQ(storedSettings().value("SortCol").toInt(), 0) << stored;
        // Each round restarts so that its start reads the value stored for that round.
        restartProgram();
    }
}

TEST_F(ModeSorting, AClickWithNoRowSelectedSortsAndSelectsNothing)
{
    sim::AdapterProfile profile = sim::standardProfile();
    // Clearing the active mode leaves nothing to select after the search.
    profile.activeMode.clear();
    startWithAdapter(profile);
    search();
    clickHeader(kId);
    EXPECT_EQ(column(kId), kIdsAscending);
    EXPECT_TRUE(ui().lvModes->selectedItems().isEmpty());
}
