/*
 * Lists the pictures of one folder in a sortable tree view beside a preview pane, and runs the
 * commands bound through BindActions on those rows: deleting, deleting by a rule, copy and move
 * requests, opening the folder, setting the wallpaper and "Build-in". Rows live in TPicturesModel
 * and are shown through TPicturesSortProxy, so each view row is mapped back with mapToSource
 * before its file name is read. ShowFolder fills the model and queues the files the library has no
 * record of in m_buildInList, and ClearFolder empties and hides the panel. Build-in measures the
 * queued files on the thread pool with MeasurePictures, adds each result to the library on the
 * user-interface thread in BuildInStepsReady, and ends in FinishBuildIn or StopBuildIn. Selection
 * and model signals all lead to ImagesListViewChange, which refreshes the actions and the preview.
 */
#include "images/ui/PicturesPanel.h"

#include "engine/Errors.h"
#include "engine/FileNames.h"
#include "images/AddImageFile.h"
#include "images/ImageLibrary.h"
#include "images/ui/ConfirmDeleteForm.h"
#include "images/ui/DeleteByForm.h"
#include "images/ui/DeleteByRules.h"
#include "images/ui/DesktopWallpaper.h"
#include "images/ui/ImageScrollBox.h"
#include "widgets/Messages.h"
#include "images/ui/PictureFolder.h"
#include "images/ui/PictureLoader.h"
#include "images/ui/PicturePane.h"
#include "images/ui/PicturesModel.h"
#include "images/ui/PicturesSortProxy.h"
#include "images/ui/UrlOpener.h"
#include "images/ui/ViewImageForm.h"
#include "images/ui/WallpaperOptionsForm.h"
#include "widgets/ErrorReport.h"
#include "widgets/ReportView.h"
#include "widgets/BusyCursor.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPromise>
#include <QSet>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

// One picture measured for the library by "Build-in", or why it could not be.
struct TBuildInStep {
    // The file as listed in the panel; the library record is looked up and added under this exact
    // string.
    QString Path;
    double Added = 0;
    qint32 FileSize = 0;
    // Width and Height stay -1 unless the measured record's values are copied in; a step carrying
    // an Error keeps these defaults.
    qint32 Width = -1;
    qint32 Height = -1;
    // Empty on success; a non-empty message marks the step at which the job stopped.
    QString Error;
};

namespace {

// An action left unset in TPicturesActions is null and is skipped, so the panel works with any
// subset of actions bound.
void Enable(QAction *action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

// Measures each picture off the user-interface thread; the library itself is
// only touched on that thread, as each result comes back. The first file that
// cannot be opened ends the job.
void MeasurePictures(QPromise<TBuildInStep> &promise, const QStringList &paths)
{
    for (const QString &path : paths) {
        // Cancelling through StopBuildIn is seen only here, between files, so a picture already
        // being measured is finished first.
        if (promise.isCanceled())
            return;
        TBuildInStep step;
        step.Path = path;
        try {
            // MakeImageDetail reports failure by throwing; either kind of exception becomes the
            // step's Error text.
            const std::unique_ptr<TImageDetail> record = MakeImageDetail(path);
            step.Added = record->Added;
            step.FileSize = record->FileSize;
            step.Width = record->Width;
            step.Height = record->Height;
        } catch (const EZavelonError &error) {
            step.Error = error.message();
        } catch (const std::exception &error) {
            step.Error = QString::fromLocal8Bit(error.what());
        }
        // The failing step is delivered too, so BuildInStepsReady can keep its message before the
        // job returns.
        promise.addResult(step);
        if (!step.Error.isEmpty())
            return;
    }
}

} // namespace

// The model and the proxy are children of the panel; the proxy is built over the model, which must
// exist first, as the initializer order ensures.
TPicturesPanel::TPicturesPanel(QWidget *parent)
    : QWidget(parent)
    , m_model(new TPicturesModel(this))
    , m_proxy(new TPicturesSortProxy(m_model, this))
{
    setObjectName(QStringLiteral("DownFilesPanel"));
    // Model and proxy are both handed the panel's own icon list, the same one FillImagesList asks
    // for each row's icon index.
    m_model->SetIcons(&m_icons);
    m_proxy->SetIcons(&m_icons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(QStringLiteral("Image Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("ImageToolBar"));
    m_toolBar->setIconSize(QSize(18, 18));
    layout->addWidget(m_toolBar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("PicturesSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_list = MakeReportView(QStringLiteral("ImagesListView"), m_splitter);
    m_list->setAccessibleName(QStringLiteral("Downloaded images"));
    // The view shows the proxy, never the model directly; every row number from the view is a
    // proxy row.
    m_list->setModel(m_proxy);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(16, 16));
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(false);
    // Starting widths for the list's columns in order, after which the name column is fitted to
    // the remaining width.
    SetColumnWidths(m_list, {150, 45, 60});
    FitColumnToWidth(m_list, TPicturesModel::ColName);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter turn Return and Enter on the list into the double-click action.
    m_list->installEventFilter(this);

    m_preview = new TPicturePane(m_splitter);
    m_preview->setObjectName(QStringLiteral("PreviewPane"));
    m_preview->setMinimumSize(80, 60);
    m_preview->ScrollBox()->setAccessibleName(QStringLiteral("Preview"));
    // Equal stretch factors make the list and the preview share extra width evenly.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter);

    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { emit ContextMenuRequested(m_list->viewport()->mapToGlobal(at)); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &TPicturesPanel::ImagesListViewColumnClick);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { ImagesListViewDblClick(); });
    // Every change that can move, add or drop the selected row reruns ImagesListViewChange; row
    // inserts and removals matter too, because Delete All, Delete By and Build-in depend on
    // whether any rows exist.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TPicturesPanel::ImagesListViewChange);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TPicturesPanel::ImagesListViewChange);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &TPicturesPanel::ImagesListViewChange);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &TPicturesPanel::ImagesListViewChange);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &TPicturesPanel::ImagesListViewChange);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &TPicturesPanel::ImagesListViewChange);
}

// Stops a running build-in, so no result arrives at a destroyed panel.
TPicturesPanel::~TPicturesPanel()
{
    // Quietly: whoever showed the progress may be gone already.
    StopBuildIn(false);
}

TPicturesView *TPicturesPanel::View() const
{
    // The model itself serves as the picture view interface handed out to callers.
    return m_model;
}

void TPicturesPanel::FillToolBar(const std::function<void(QToolBar *)> &fill)
{
    fill(m_toolBar);
}

// ---------------------------------------------------------------------------
// Commands

void TPicturesPanel::BindActions(const TPicturesActions &actions)
{
    // The actions are stored first so that ConnectActions and the updates below see them.
    m_actions = actions;
    ConnectActions();
    // A sort action may already be checked when bound, so its toggled signal will not fire; its
    // mode is applied here directly, without sorting the rows.
    for (QAction *sort : {m_actions.Unsort, m_actions.SortByName, m_actions.SortByType, m_actions.SortBySize}) {
        if (sort && sort->isChecked())
            SortByAction(sort);
    }
    // Likewise, the zoom mode follows the Fit check state at binding time.
    if (m_actions.Fit)
        ImagesFitActionExecute(m_actions.Fit->isChecked());
    UpdateImagesActions();
}

void TPicturesPanel::ConnectActions()
{
    // Connects a member handler only when the action exists.
    const auto on = [this](QAction *action, void (TPicturesPanel::*handler)()) {
        if (action)
            connect(action, &QAction::triggered, this, handler);
    };
    on(m_actions.Delete, &TPicturesPanel::ImagesDeleteActionExecute);
    on(m_actions.DeleteAll, &TPicturesPanel::ImagesDeleteAllActionExecute);
    on(m_actions.DeleteBy, &TPicturesPanel::ImagesDeleteByActionExecute);
    on(m_actions.OpenFolder, &TPicturesPanel::ImagesOpenFolderActionExecute);
    on(m_actions.BuildIn, &TPicturesPanel::ImagesBuildInActionExecute);
    on(m_actions.SetWallpaper, &TPicturesPanel::ImagesSetWallpaperActionExecute);
    if (m_actions.CopyTo)
        connect(m_actions.CopyTo, &QAction::triggered, this, [this] {
            // Copy and Move send the selected files in view order, and send nothing for an empty
            // selection.
            if (const QStringList files = SelectedFiles(); !files.isEmpty())
                emit CopyRequested(files);
        });
    if (m_actions.MoveTo)
        connect(m_actions.MoveTo, &QAction::triggered, this, [this] {
            if (const QStringList files = SelectedFiles(); !files.isEmpty())
                emit MoveRequested(files);
        });
    // The check state is the setting: it is followed however it changes
    // (a click, or the stored value applied at start).
    if (m_actions.Fit)
        connect(m_actions.Fit, &QAction::toggled, this, &TPicturesPanel::ImagesFitActionExecute);
    for (QAction *sort : {m_actions.Unsort, m_actions.SortByName, m_actions.SortByType, m_actions.SortBySize}) {
        if (!sort)
            continue;
        // Toggled fires however the check changes, including setChecked from a column click, and
        // only sets the sort mode.
        connect(sort, &QAction::toggled, this, [this, sort](bool checked) {
            if (checked)
                SortByAction(sort);
        });
        // Chosen from the menu: the order turns automatic and applies at once
        // (none keeps the rows as they are).
        connect(sort, &QAction::triggered, this, [this, sort] {
            m_proxy->SetAutoSort(sort != m_actions.Unsort);
            if (sort != m_actions.Unsort)
                m_proxy->SortOnce();
        });
    }
}

// Any action other than the three named ones, including Unsort and null, selects Unsorted.
void TPicturesPanel::SortByAction(QAction *action)
{
    if (action == m_actions.SortByName)
        m_proxy->SetMode(TPicturesSortProxy::ByName);
    else if (action == m_actions.SortByType)
        m_proxy->SetMode(TPicturesSortProxy::ByType);
    else if (action == m_actions.SortBySize)
        m_proxy->SetMode(TPicturesSortProxy::BySize);
    else
        m_proxy->SetMode(TPicturesSortProxy::Unsorted);
}

void TPicturesPanel::UpdateImagesActions()
{
    // Zoom and the order are the user's preferences, which stay open to
    // change with no task selected.
    for (QAction *action : {m_actions.Fit, m_actions.Unsort, m_actions.SortByName, m_actions.SortByType,
                            m_actions.SortBySize})
        Enable(action, true);
    // After ClearFolder every file command is off, whatever selection might remain.
    if (m_folderCleared) {
        for (QAction *action : {m_actions.CopyTo, m_actions.MoveTo, m_actions.Delete, m_actions.DeleteAll,
                                m_actions.DeleteBy, m_actions.SetWallpaper, m_actions.OpenFolder, m_actions.BuildIn})
            Enable(action, false);
        return;
    }
    // Copy, Move, Delete and Wallpaper need a selection; the whole-list commands need at least one
    // row.
    const bool selected = m_list->selectionModel()->hasSelection();
    const bool rows = m_proxy->rowCount() > 0;
    for (QAction *action : {m_actions.CopyTo, m_actions.MoveTo, m_actions.Delete, m_actions.SetWallpaper})
        Enable(action, selected);
    Enable(m_actions.DeleteAll, rows);
    Enable(m_actions.DeleteBy, rows);
    // Build-in stays off while a job runs, so a second job cannot start from the toolbar.
    Enable(m_actions.BuildIn, rows && !BuildingIn());
    // Open Folder depends only on having a folder name; whether it exists is checked when the
    // command runs.
    Enable(m_actions.OpenFolder, !m_folder.isEmpty());
}

// ---------------------------------------------------------------------------
// Filling

void TPicturesPanel::SetLibrary(TImageLibrary *library)
{
    // A running job writes into m_library as results arrive, so switching libraries stops it first
    // rather than letting it fill the new one.
    if (library != m_library)
        StopBuildIn(true);
    m_library = library;
}

void TPicturesPanel::ShowFolder(const QString &folder)
{
    // The folder state is set before filling, so UpdateImagesActions below sees the new folder.
    m_folderCleared = false;
    m_folder = folder;
    show();
    FillImagesList(folder);
    // The rows are sorted once in the current mode after the fill.
    m_proxy->SortOnce();
    UpdateImagesActions();
}

void TPicturesPanel::ClearFolder()
{
    // Clears the queued build-in files as well, so Build-in has nothing left to work on for the
    // old folder.
    m_folderCleared = true;
    m_folder.clear();
    m_buildInList.clear();
    m_model->Clear();
    m_preview->Clear();
    UpdateImagesActions();
    hide();
}

void TPicturesPanel::FillImagesList(const QString &folder)
{
    // The busy cursor lasts until the function returns.
    TBusyCursor busy;
    // The build-in queue is rebuilt from scratch for each fill.
    m_buildInList.clear();
    // The rows shown now go first: a large folder is not held twice.
    m_model->Clear();
    std::vector<TPicturesModel::TRow> rows;
    const QString prefix = AddBackslash(folder);
    ForEachPictureFolderEntry(folder, [&](const QFileInfo &entry) {
        QString path = prefix + entry.fileName();
        // A recorded picture's row shares the record's text (the library
        // keeps it to the end anyway); another's drops the room to grow
        // that appending left. 100,000 rows of a crawl's folder held 15 MB
        // more otherwise.
        const TImageDetail *record = m_library ? m_library->Find(path) : nullptr;
        if (record)
            path = record->FileName;
        else
            path.squeeze();
        // Each row holds the path, the size to list and the icon index for the entry.
        rows.push_back({path, ListedSize(entry), m_icons.IconIndex(entry)});
        // Only with a library are unrecorded files queued; without one the queue stays empty and
        // Build-in does nothing.
        if (m_library && !record)
            m_buildInList.append(path);
    });
    // The model receives all rows at once.
    m_model->SetRows(std::move(rows));
}

// Files in view order, so a view row number indexes this list directly.
QStringList TPicturesPanel::ListedFiles() const
{
    QStringList files;
    files.reserve(m_proxy->rowCount());
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        files.append(m_model->FileName(m_proxy->mapToSource(m_proxy->index(row, 0)).row()));
    return files;
}

// Sorted by view row so files come in on-screen order, not the order they were selected: rows 5
// and 2 selected give row 2's file first.
QStringList TPicturesPanel::SelectedFiles() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList files;
    for (const QModelIndex &row : std::as_const(rows))
        files.append(m_model->FileName(m_proxy->mapToSource(row).row()));
    return files;
}

// Returns the current view row when it is selected, else the lowest selected view row, else -1:
// with rows 3 and 7 selected and the current row on an unselected 9, the result is 3.
int TPicturesPanel::SelectedListRow() const
{
    const QItemSelectionModel *selection = m_list->selectionModel();
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    int first = -1;
    for (const QModelIndex &row : selection->selectedRows()) {
        if (first < 0 || row.row() < first)
            first = row.row();
    }
    return first;
}

QString TPicturesPanel::SelectedFile() const
{
    const int row = SelectedListRow();
    return row < 0 ? QString() : m_model->FileName(m_proxy->mapToSource(m_proxy->index(row, 0)).row());
}

// Source rows in no particular order, as needed by RemoveDeletedRows.
std::vector<int> TPicturesPanel::SelectedSourceRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &row : m_list->selectionModel()->selectedRows())
        rows.push_back(m_proxy->mapToSource(row).row());
    return rows;
}

// Drops the rows of files already deleted elsewhere, such as by the confirm form; no file is
// deleted here.
void TPicturesPanel::RemoveFileRows(const QStringList &files)
{
    // A set gives fast lookups across every model row; a name given twice counts once.
    const QSet<QString> gone(files.cbegin(), files.cend());
    std::vector<int> rows;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (gone.contains(m_model->FileName(row)))
            rows.push_back(row);
    }
    ForgetRows(rows);
}

// Deletes each file and drops only the rows whose deletion succeeded, so a file that could not be
// deleted stays listed.
void TPicturesPanel::RemoveDeletedRows(const std::vector<int> &sourceRows)
{
    std::vector<int> gone;
    for (int row : sourceRows) {
        if (DeletePictureFile(m_model->FileName(row)))
            gone.push_back(row);
    }
    ForgetRows(gone);
}

void TPicturesPanel::ForgetRows(const std::vector<int> &sourceRows)
{
    // A file that went through this list is not waiting for "Build-in" any
    // more; one that vanished behind its back still stops a build-in.
    QSet<QString> files;
    // The names are collected before RemoveRows, after which these row numbers would no longer
    // point at the same files.
    for (int row : sourceRows)
        files.insert(m_model->FileName(row));
    m_buildInList.removeIf([&files](const QString &path) { return files.contains(path); });
    m_model->RemoveRows(sourceRows);
}

// ---------------------------------------------------------------------------
// The list's events

void TPicturesPanel::ImagesListViewChange()
{
    UpdateImagesActions();
    const int listRow = SelectedListRow();
    // A persistent source index follows its row through sorting, so the check below recognises the
    // same picture after the order changes.
    const QPersistentModelIndex row =
        listRow < 0 ? QPersistentModelIndex() : QPersistentModelIndex(m_proxy->mapToSource(m_proxy->index(listRow, 0)));
    // Signals that leave the same picture selected do not reload the preview; an empty selection
    // always clears it.
    if (row.isValid() && row == m_shownRow)
        return;
    m_shownRow = row;
    if (!row.isValid()) {
        m_preview->Clear();
        return;
    }
    m_preview->Show(m_model->FileName(row.row()));
}

// Checks the matching sort action, whose toggled handler also sets the mode; the mode is then set
// directly for columns without an action, and the rows are sorted once without changing automatic
// sorting.
void TPicturesPanel::ImagesListViewColumnClick(int column)
{
    const TPicturesSortProxy::TMode mode = TPicturesSortProxy::ModeOfColumn(column);
    QAction *const byColumn[] = {m_actions.SortByName, m_actions.SortByType, m_actions.SortBySize};
    // Only the first three columns have sort actions; the bounds check keeps the array access in
    // range.
    if (column >= 0 && column < 3 && byColumn[column])
        byColumn[column]->setChecked(true);
    m_proxy->SetMode(mode);
    m_proxy->ClickMark(column);
    m_proxy->SortOnce();
}

// The viewer gets every listed file in view order and starts at the selected view row, so both use
// the same numbering.
void TPicturesPanel::ImagesListViewDblClick()
{
    const int row = SelectedListRow();
    // A selected row with no file name opens nothing.
    if (row < 0 || SelectedFile().isEmpty())
        return;
    TViewImageForm viewer(this);
    viewer.View(ListedFiles(), row);
}

bool TPicturesPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter are consumed to open the viewer; every other key goes on to the list as
        // usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ImagesListViewDblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Deleting

void TPicturesPanel::ImagesDeleteActionExecute()
{
    if (!m_list->selectionModel()->hasSelection())
        return;
    if (!AskYes(this, QStringLiteral("Do you want to delete selected images ?"),
                     QMessageBox::Ok | QMessageBox::Cancel))
        return;
    // Nothing is deleted unless the user confirms.
    RemoveDeletedRows(SelectedSourceRows());
}

void TPicturesPanel::ImagesDeleteAllActionExecute()
{
    // An empty list asks nothing.
    if (m_model->rowCount() == 0)
        return;
    if (!AskYes(this, QStringLiteral("Delete all downloaded files ?"), QMessageBox::Yes | QMessageBox::No))
        return;
    TBusyCursor busy;
    // Every source row, numbered from zero: three rows give 0, 1 and 2.
    std::vector<int> rows(size_t(m_model->rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    RemoveDeletedRows(rows);
}

void TPicturesPanel::ImagesDeleteByActionExecute()
{
    // The user picks one of three rules; each rule builds a list of candidate files, and the
    // confirm form then shows that list and reports which files it deleted.
    TDeleteByForm rule(this);
    if (rule.exec() != QDialog::Accepted)
        return;
    QStringList candidates;
    switch (rule.Rule()) {
    case TDeleteByForm::ImageSizeRule:
        // Picture sizes come from the library's records, so without a library this rule finds no
        // candidates.
        if (m_library)
            candidates = SmallPictureCandidates(ListedFiles(), *m_library, rule.WidthLimit(), rule.HeightLimit());
        break;
    case TDeleteByForm::FileSizeRule: {
        std::vector<TListedFile> rows;
        for (int row = 0; row < m_proxy->rowCount(); ++row) {
            // The file size rule reads the listed size of each row in view order.
            const TPicturesModel::TRow &listed = m_model->Row(m_proxy->mapToSource(m_proxy->index(row, 0)).row());
            rows.push_back({listed.FileName, listed.Size});
        }
        candidates = SmallFileCandidates(rows, rule.SizeText());
        break;
    }
    case TDeleteByForm::FileFilterRule:
        // The filter rule scans the folder itself rather than the listed rows.
        if (!m_folder.isEmpty())
            candidates = FilterCandidates(m_folder, rule.Filter());
        break;
    }
    // The confirm form is shown even when no candidate was found.
    TConfirmDeleteForm confirm(candidates, this);
    if (confirm.exec() != QDialog::Accepted)
        return;
    TBusyCursor busy;
    RemoveFileRows(confirm.DeletedFiles());
}

// ---------------------------------------------------------------------------
// Preview, folder, wallpaper

void TPicturesPanel::ImagesFitActionExecute(bool fit)
{
    m_preview->ScrollBox()->SetZoomMode(fit ? zmFitToPage : zmOriginalSize);
}

void TPicturesPanel::ImagesOpenFolderActionExecute()
{
    // Nothing happens without a folder; a missing folder gets its own message rather than a failed
    // open.
    if (m_folder.isEmpty())
        return;
    if (!QFileInfo(m_folder).isDir()) {
        ShowErrorMessage(this, QStringLiteral("The folder %1 does not exist yet.").arg(m_folder));
        return;
    }
    if (!OpenUrl(QUrl::fromLocalFile(m_folder)))
        ShowErrorMessage(this, QStringLiteral("Cannot open the folder %1").arg(m_folder));
}

QImage TPicturesPanel::WallpaperPicture(const QString &path)
{
    // The preview's picture when it shows this file; else the file is
    // decoded now (the preview may still be on its way, or may have kept
    // an earlier picture because this one did not decode).
    if (m_preview->ShownPath() == path && !m_preview->Loading())
        return m_preview->ShownPicture();
    // Decoding failures are thrown as EZavelonError, which the wallpaper command catches.
    const TDecodedPicture picture = DecodePicture(path);
    if (!picture.Decoded())
        throw EZavelonError(picture.Error);
    return picture.Image;
}

void TPicturesPanel::ImagesSetWallpaperActionExecute()
{
    const QString path = SelectedFile();
    if (path.isEmpty())
        return;
    TWallpaperOptionsForm options(this);
    if (options.exec() != QDialog::Accepted)
        return;
    // The error is kept and shown after the busy cursor's scope ends, so the message box appears
    // with the normal cursor.
    QString error;
    {
        TBusyCursor busy;
        try {
            const QString file = SaveWallpaperPicture(WallpaperPicture(path), path);
            ApplyWallpaper(file, options.Style());
        } catch (const EZavelonError &failure) {
            error = failure.message();
        }
    }
    if (!error.isEmpty())
        ShowErrorMessage(this, error);
}

// ---------------------------------------------------------------------------
// Build-in

void TPicturesPanel::ImagesBuildInActionExecute()
{
    // Only one job at a time, and only with a library to fill.
    if (BuildingIn() || !m_library)
        return;
    if (m_buildInList.isEmpty()) {
        ShowInformation(this, QStringLiteral("No image need to build-in library!"));
        return;
    }
    if (!AskYes(this, QStringLiteral("Do you want to build-in these images? It will take a few minutes."),
                     QMessageBox::Yes | QMessageBox::No))
        return;
    // The list is spent either way: a second build-in has nothing to do
    // until the list is filled again.
    const QStringList paths = std::exchange(m_buildInList, {});
    // The counters and the error belong to this job and are reset for each one.
    m_buildInTotal = int(paths.size());
    m_buildInDone = 0;
    m_buildInError.clear();
    // The watcher is the panel's child; its signals arrive on the user-interface thread, where the
    // library is touched.
    m_buildInWatcher = new QFutureWatcher<TBuildInStep>(this);
    connect(m_buildInWatcher, &QFutureWatcherBase::resultsReadyAt, this, &TPicturesPanel::BuildInStepsReady);
    connect(m_buildInWatcher, &QFutureWatcherBase::finished, this, &TPicturesPanel::FinishBuildIn);
    // The override cursor is restored once, by FinishBuildIn or StopBuildIn, each of which acts
    // only while the watcher is set and then clears it.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Progress(0, total) marks the start; Progress(0, 0) marks the end.
    emit Progress(0, m_buildInTotal);
    UpdateImagesActions();
    // The path list goes to the job by value, so the panel's list can refill without affecting it.
    m_buildInWatcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), MeasurePictures, paths));
}

// Handles results begin up to end, stopping at the first error; with ten files and the third
// failing, progress reaches 2 of 10 and the message is kept for FinishBuildIn.
void TPicturesPanel::BuildInStepsReady(int begin, int end)
{
    if (!m_buildInWatcher)
        return;
    for (int i = begin; i < end && m_buildInError.isEmpty(); ++i) {
        const TBuildInStep step = m_buildInWatcher->resultAt(i);
        if (!step.Error.isEmpty()) {
            // Told once the job is over (it ends at this file).
            m_buildInError = step.Error;
            return;
        }
        // A file recorded in the meantime is not added twice, but still counts toward progress.
        if (m_library && !m_library->Find(step.Path)) {
            auto record = std::make_unique<TImageDetail>();
            record->FileName = step.Path;
            record->Added = step.Added;
            record->FileSize = step.FileSize;
            record->Width = step.Width;
            record->Height = step.Height;
            m_library->AddIfAbsent(std::move(record));
        }
        emit Progress(++m_buildInDone, m_buildInTotal);
    }
}

void TPicturesPanel::FinishBuildIn()
{
    if (!m_buildInWatcher)
        return;
    // deleteLater rather than delete, because this runs inside one of the watcher's own signals.
    m_buildInWatcher->deleteLater();
    m_buildInWatcher = nullptr;
    QApplication::restoreOverrideCursor();
    emit Progress(0, 0);
    UpdateImagesActions();
    if (!m_buildInError.isEmpty()) {
        // Not from inside the watcher's signal: the message box's own event
        // loop would delete the watcher under it.
        QMetaObject::invokeMethod(
            this, [this, error = std::exchange(m_buildInError, {})] { ShowErrorMessage(this, error); },
            Qt::QueuedConnection);
    }
}

// report controls whether the end of progress is announced; the destructor passes false.
void TPicturesPanel::StopBuildIn(bool report)
{
    if (!m_buildInWatcher)
        return;
    // The job stops before its next picture; what it measures meanwhile is
    // dropped with the watcher.
    m_buildInWatcher->disconnect(this);
    m_buildInWatcher->cancel();
    m_buildInWatcher->deleteLater();
    m_buildInWatcher = nullptr;
    // A stopped job reports no error.
    m_buildInError.clear();
    QApplication::restoreOverrideCursor();
    if (report)
        emit Progress(0, 0);
}
