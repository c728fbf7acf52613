// The main window's models: each checked by QAbstractItemModelTester while a
// view shows it, the files list through the engine's own view calls.
#include "app/FilesModel.h"
#include "app/LogModel.h"
#include "app/ReportModel.h"
#include "app/TaskTreeModel.h"
#include "engine/Errors.h"
#include "engine/Task.h"
#include "engine/TaskItem.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QPersistentModelIndex>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

// Items of a task that the files model refers to (it never reads them).
class TItems
{
public:
    // Each item belongs to the one shared task; its pointer stays valid while this object lives,
    // since each item is held in its own unique_ptr.
    TTaskItem *Make(const QString &url)
    {
        m_items.push_back(std::make_unique<TTaskItem>(&m_task, url));
        return m_items.back().get();
    }

private:
    // Declared before m_items, so the items, which point at the task, are destroyed first.
    TTask m_task;
    std::vector<std::unique_ptr<TTaskItem>> m_items;
};

// Builds a row that differs only in URL and depth; the type is always ".jpg".
TFileRow Row(const QString &url, int depth = 1)
{
    TFileRow row;
    row.URL = url;
    row.Type = QStringLiteral(".jpg");
    row.Depth = depth;
    return row;
}

// Reads the URL column of every row in the model's order.
QStringList Urls(const QAbstractItemModel &model)
{
    QStringList urls;
    for (int row = 0; row < model.rowCount(); ++row)
        urls.append(model.index(row, TFilesModel::ColUrl).data().toString());
    return urls;
}

} // namespace

class TModelsTest : public QObject
{
    Q_OBJECT

private slots:
    // Added rows are queued, not shown; they appear when the flush timer fires or Flush is called.
    void FilesRowsArriveInBatchesAndKeepTheirPlaces()
    {
        TFilesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTreeView view;
        view.setModel(&model);
        TItems items;
        std::vector<TTaskItem *> rows;
        for (int i = 0; i < 6; ++i) {
            rows.push_back(items.Make(QStringLiteral("http://h/%1.jpg").arg(i)));
            model.AddItemRow(rows.back(), Row(QStringLiteral("http://h/%1.jpg").arg(i), i));
        }
        QCOMPARE(model.rowCount(), 0); // not yet shown
        // QTRY_COMPARE keeps processing events until the timer delivers the six rows.
        QTRY_COMPARE(model.rowCount(), 6); // the flush timer shows them

        // Persistent indexes must follow removals: with rows 1 and 3 gone, the rows left are 0, 2,
        // 4 and 5, so row 4 moves to 2 and row 1 becomes invalid.
        const QPersistentModelIndex fourth = model.index(4, TFilesModel::ColUrl);
        const QPersistentModelIndex second = model.index(1, TFilesModel::ColUrl);
        model.RemoveItemRow(rows[1]);
        model.RemoveItemRow(rows[3]);
        // 512 of 2048 bytes is 25 percent.
        model.UpdateProgressRow(rows[4], 512, 2048);
        model.SetRowRunning(rows[4], true);
        auto *late = items.Make(QStringLiteral("http://h/late.jpg"));
        model.AddItemRow(late, Row(QStringLiteral("http://h/late.jpg")));
        // A row added and removed before a flush must never appear.
        model.RemoveItemRow(late); // never shown at all
        model.Flush();
        QCOMPARE(Urls(model), (QStringList{"http://h/0.jpg", "http://h/2.jpg", "http://h/4.jpg", "http://h/5.jpg"}));
        QVERIFY(!second.isValid());
        QCOMPARE(fourth.row(), 2);
        QCOMPARE(model.index(2, TFilesModel::ColSize).data().toString(), QStringLiteral("2048"));
        QCOMPARE(model.index(2, TFilesModel::ColCompleted).data().toString(), QStringLiteral("25%"));
        QCOMPARE(model.index(2, TFilesModel::ColCompleted).data(TFilesModel::ProgressRole).toInt(), 25);
        // A row with no progress reports -1 for the progress role and "---" as text.
        QCOMPARE(model.index(0, TFilesModel::ColCompleted).data(TFilesModel::ProgressRole).toInt(), -1);
        QCOMPARE(model.index(0, TFilesModel::ColCompleted).data().toString(), QStringLiteral("---"));
        QCOMPARE(model.index(2, TFilesModel::ColState).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Running"));
        // View row 1 now holds item 2, which was added with depth 2.
        QCOMPARE(model.index(1, TFilesModel::ColDepth).data().toString(), QStringLiteral("2"));

        model.SetAllWaiting();
        QCOMPARE(model.index(2, TFilesModel::ColState).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Waiting"));
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // One item added twice; each removal takes the item's first remaining row.
    void FilesRemovalTakesTheFirstRowOfAnItemShownTwice()
    {
        TFilesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        TItems items;
        TTaskItem *twice = items.Make(QStringLiteral("http://h/a"));
        TTaskItem *other = items.Make(QStringLiteral("http://h/b"));
        model.AddItemRow(twice, Row(QStringLiteral("first"), 1));
        model.AddItemRow(other, Row(QStringLiteral("other"), 1));
        model.AddItemRow(twice, Row(QStringLiteral("second"), 1));
        model.Flush();
        model.RemoveItemRow(twice);
        model.Flush();
        QCOMPARE(Urls(model), (QStringList{"other", "second"}));
        model.RemoveItemRow(twice);
        // Two removals when only one row of the item is left: the second finds nothing and must do
        // nothing.
        model.RemoveItemRow(twice); // no row left: nothing
        model.Flush();
        QCOMPARE(Urls(model), QStringList{"other"});
        // The state column header has no text, only a tooltip.
        QCOMPARE(model.headerData(TFilesModel::ColState, Qt::Horizontal).toString(), QString());
        QCOMPARE(model.headerData(TFilesModel::ColState, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("!"));
        QCOMPARE(model.headerData(TFilesModel::ColSize, Qt::Horizontal).toString(), QStringLiteral("Size(b)"));
    }

    void LogKeepsEveryLineAndMarksFailures()
    {
        TLogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.AppendLogLine(QStringLiteral("[d t] - Attach \u00e9"), TLogKind::Info);
        model.AppendLogLine(QStringLiteral("[d t] - HTTP 404"), TLogKind::Failure);
        // Lines counts appended lines at once, while rows appear only after a flush.
        QCOMPARE(model.Lines().size(), 2); // waiting lines count for the saved log
        QTRY_COMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("[d t] - Attach \u00e9"));
        QVERIFY(!model.index(0).data(Qt::ForegroundRole).isValid());
        // Failure lines carry a foreground color; info lines carry none.
        QVERIFY(model.index(1).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model.index(1).data(TLogModel::KindRole).toInt(), int(TLogKind::Failure));

        // Lines are packed into blocks: lines across block ends, and one
        // longer than a block, come back whole and in order.
        QStringList expected = model.Lines();
        // Lines of 1 to 7 repeats vary in length, so they fall across block boundaries.
        for (int i = 0; i < 3000; ++i)
            expected << QStringLiteral("[d t] - line %1 ").arg(i).repeated(1 + i % 7);
        // The long line is inserted at 1500 before anything is appended; the loop starts at 2
        // because the first two lines are already in the model.
        expected.insert(1500, QString(100 * 1024, QLatin1Char('x')));
        for (qsizetype i = 2; i < expected.size(); ++i)
            model.AppendLogLine(expected[i], i == 1500 ? TLogKind::Failure : TLogKind::Info);
        QCOMPARE(model.Lines(), expected);
        model.Flush();
        QCOMPARE(model.rowCount(), int(expected.size()));
        QCOMPARE(model.index(1500).data().toString(), expected[1500]);
        QCOMPARE(model.index(1500).data(TLogModel::KindRole).toInt(), int(TLogKind::Failure));
        QCOMPARE(model.index(1501).data().toString(), expected[1501]);
    }

    void ReportShowsThreeRowsOfATask()
    {
        TReportModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.IsEmpty());
        // Fill takes the name, the URL, then the finished and found counts shown as "0/1".
        model.Fill(QStringLiteral("Site"), QStringLiteral("http://h/"), 0, 1);
        QCOMPARE(model.rowCount(), 3);
        const char *expected[3][3] = {{"Name", "Site", "Name of project"},
                                      {"URL", "http://h/", "Primary URL"},
                                      {"Files", "0/1", "Finished/Found"}};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                QCOMPARE(model.index(row, column).data().toString(), QString::fromLatin1(expected[row][column]));
        }
        model.UpdateFiles(5, 9);
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("5/9"));
        QCOMPARE(model.ShownName(), QStringLiteral("Site"));
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void TreeMirrorsTheProjectFolder()
    {
        // The folder holds Sub with Deeper inside it, a project file Sub/one.WRP and a plain
        // notes.txt, scanned once without and once with other files.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(root + QStringLiteral("Sub/Deeper")));
        TTask task;
        task.SetName(QStringLiteral("Named in file"));
        task.SaveToFile(root + QStringLiteral("Sub/one.WRP"));
        QFile other(root + QStringLiteral("notes.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        for (bool all : {false, true}) {
            TTaskTreeModel model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            model.ResetRoot(root);
            model.ScanFolder(root, model.RootIndex(), all);
            const QModelIndex top = model.RootIndex();
            QCOMPARE(top.data().toString(), QStringLiteral("All Tasks"));
            QCOMPARE(TTaskTreeModel::NodeIcon(top), int(TTaskTreeModel::niRoot));
            // notes.txt is listed at the top level only when all files are shown.
            QCOMPARE(model.rowCount(top), all ? 2 : 1);
            // The lowercase "sub" must find the folder "Sub", so FindPath's lookup ignores case
            // here.
            const QModelIndex sub = model.FindPath(root + QStringLiteral("sub"));
            QVERIFY(sub.isValid());
            QVERIFY(TTaskTreeModel::IsFolderNode(sub));
            QCOMPARE(sub.data(TTaskTreeModel::SelectedIconRole).toInt(), int(TTaskTreeModel::niOpenFolder));
            // Sub holds Deeper and one.WRP in both scans.
            QCOMPARE(model.rowCount(sub), 2);
            const QModelIndex taskNode = model.FindPath(root + QStringLiteral("Sub/one.WRP"));
            // A project node shows the task's stored name, not its file name.
            QCOMPARE(taskNode.data().toString(), QStringLiteral("Named in file"));
            QVERIFY(TTaskTreeModel::IsTaskNode(taskNode));
            QCOMPARE(model.FindPath(root + QStringLiteral("notes.txt")).isValid(), all);

            // Changing the icon must not change the node's kind.
            model.SetNodeIcon(taskNode, TTaskTreeModel::niRunningTask, TTaskTreeModel::niRunningTask);
            QVERIFY(TTaskTreeModel::IsTaskNode(taskNode));
            model.RemoveNode(sub);
            QCOMPARE(model.rowCount(top), all ? 1 : 0);
            // Removing the root node leaves it in place; only its children went.
            model.RemoveNode(top); // the root stays
            QCOMPARE(model.rowCount(), 1);
        }
    }

    void TreeNamesAProjectFileItCannotOpen()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        // A folder named like a project file is a folder; a link to nothing
        // named like one cannot be opened.
        QVERIFY(QFile::link(root + QStringLiteral("missing"), root + QStringLiteral("broken.wrp")));
        TTaskTreeModel model;
        model.ResetRoot(root);
        try {
            model.ScanFolder(root, model.RootIndex(), false);
            QFAIL("no error for a project file that cannot be opened");
        } catch (const EZavelonError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("broken.wrp")), qPrintable(error.message()));
        }
    }
};

QTEST_MAIN(TModelsTest)
#include "Models_qtest.moc"
