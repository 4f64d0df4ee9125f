#include <gtest/gtest.h>

#include "history_manager.h"

namespace tavora::notes {
namespace {

QByteArray snap(const QString& pages,
                const QString& savedAt = QStringLiteral("\"2024-05-01T09:00:00.000\""))
{
    return QStringLiteral(R"({"version":5,"savedAt":%1,"pages":[%2]})")
        .arg(savedAt, pages)
        .toUtf8();
}

TEST(HistoryManagerTest, KeepsTheNewestSixtyAndMovesWithThem)
{
    HistoryManager history;
    EXPECT_EQ(history.position(), -1);
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.redo());
    for (int i = 0; i < 60; ++i)
        history.record(snap(QString::number(i)));
    EXPECT_EQ(history.position(), 59);
    history.record(snap(QStringLiteral("60")));
    EXPECT_EQ(history.size(), 60);
    EXPECT_EQ(history.position(), 59);
    EXPECT_EQ(history.snapshots().first(), snap(QStringLiteral("1")));
    EXPECT_EQ(history.snapshots().last(), snap(QStringLiteral("60")));
}

TEST(HistoryManagerTest, SnapshotsDifferingOnlyInTheirSaveTimeAreOneStep)
{
    HistoryManager history;
    history.seed(snap(QStringLiteral("1"), QStringLiteral("\"2024-05-01T09:00:00.000\"")));
    history.record(snap(QStringLiteral("1"), QStringLiteral("\"2025-01-01T10:00:00.000\"")));
    EXPECT_EQ(history.size(), 1);
    EXPECT_FALSE(history.canUndo());
    history.record(snap(QStringLiteral("2")));
    EXPECT_EQ(history.size(), 2);
    EXPECT_TRUE(HistoryManager::sameSnapshot(snap("a", "\"x\""), snap("a", "\"y\"")));
    EXPECT_FALSE(HistoryManager::sameSnapshot(snap("a"), snap("b")));
}

TEST(HistoryManagerTest, UndoRedoAndANewStepDropsTheRedoSteps)
{
    HistoryManager history;
    for (const char* s : {"a", "b", "c"})
        history.record(snap(QString::fromLatin1(s)));
    EXPECT_EQ(history.undo(), snap("b"));
    EXPECT_EQ(history.undo(), snap("a"));
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(history.position(), 0);
    EXPECT_EQ(history.redo(), snap("b"));
    EXPECT_TRUE(history.canRedo());
    // The same pages again keep the redo step; different ones drop it.
    history.record(snap("b"));
    EXPECT_TRUE(history.canRedo());
    history.record(snap("d"));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.snapshots(), (QList<QByteArray>{snap("a"), snap("b"), snap("d")}));
}

} // namespace
} // namespace tavora::notes
