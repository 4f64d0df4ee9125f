/*
 * Checks the undo history through its public methods, comparing whole snapshots by value. The
 * tests cover the size limit, the equality rules that decide whether a step is recorded, and the
 * position's path through undo, redo and a new branch. Each test builds its own history, so no
 * state passes between them.
 */
#include <gtest/gtest.h>

#include "history_manager.h"

namespace tavora::notes {
namespace {

// A step of one page per letter of `pages`, each page's text made afresh.
HistoryManager::Snapshot snap(const QString& pages)
{
    // Each toUtf8() call makes a new buffer, so two snap() results with equal letters share no
    // text and must be compared byte by byte.
    HistoryManager::Snapshot out;
    for (const QChar page : pages)
        out.append(QStringLiteral(R"({"id":"%1"})").arg(page).toUtf8());
    return out;
}

TEST(HistoryManagerTest, KeepsTheNewestSixtyAndMovesWithThem)
{
    HistoryManager history;
    EXPECT_EQ(history.position(), -1);
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.redo());
    // The first record() finds no position and seeds the list, so 60 calls give positions 0 to 59.
    for (int i = 0; i < 60; ++i)
        history.record({QByteArray::number(i)});
    EXPECT_EQ(history.position(), 59);
    // The 61st step pushes out "0", so the last index stays 59 while every remaining step moves
    // down by one.
    history.record({QByteArray("60")});
    EXPECT_EQ(history.size(), 60);
    EXPECT_EQ(history.position(), 59);
    EXPECT_EQ(history.snapshots().first(), HistoryManager::Snapshot{QByteArray("1")});
    EXPECT_EQ(history.snapshots().last(), HistoryManager::Snapshot{QByteArray("60")});
}

TEST(HistoryManagerTest, StepsCompareByTheirPagesTextsWhetherSharedOrCopied)
{
    const HistoryManager::Snapshot ab = snap(QStringLiteral("ab"));
    HistoryManager::Snapshot shared = ab;
    EXPECT_TRUE(HistoryManager::sameSnapshot(ab, shared));
    EXPECT_TRUE(HistoryManager::sameSnapshot(ab, snap(QStringLiteral("ab"))));
    EXPECT_FALSE(HistoryManager::sameSnapshot(ab, snap(QStringLiteral("ac"))));
    EXPECT_FALSE(HistoryManager::sameSnapshot(ab, snap(QStringLiteral("a"))));
    EXPECT_FALSE(HistoryManager::sameSnapshot(ab, snap(QStringLiteral("ba"))));
    // A shorter text over the same bytes is another page.
    const QByteArray longer("abcdef");
    // fromRawData() points at the same bytes without copying, so the addresses match and only the
    // sizes, 6 and 3, tell the pages apart.
    EXPECT_FALSE(HistoryManager::samePage(longer, QByteArray::fromRawData(longer.constData(), 3)));

    HistoryManager history;
    history.seed(ab);
    history.record(snap(QStringLiteral("ab")));
    EXPECT_EQ(history.size(), 1);
    EXPECT_FALSE(history.canUndo());
    history.record(snap(QStringLiteral("abc")));
    EXPECT_EQ(history.size(), 2);
}

TEST(HistoryManagerTest, UndoRedoAndANewStepDropsTheRedoSteps)
{
    HistoryManager history;
    for (const char* s : {"a", "b", "c"})
        history.record(snap(QString::fromLatin1(s)));
    EXPECT_EQ(history.undo(), snap("b"));
    EXPECT_EQ(history.undo(), snap("a"));
    // At position 0 undo() returns no value and leaves the position alone.
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(history.position(), 0);
    EXPECT_EQ(history.redo(), snap("b"));
    EXPECT_TRUE(history.canRedo());
    // The same pages again keep the redo step; different ones drop it.
    history.record(snap("b"));
    EXPECT_TRUE(history.canRedo());
    history.record(snap("d"));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.snapshots(),
              (QList<HistoryManager::Snapshot>{snap("a"), snap("b"), snap("d")}));
}

} // namespace
} // namespace tavora::notes
