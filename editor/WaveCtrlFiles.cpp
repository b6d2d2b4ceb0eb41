// The open and save drivers of the timeline: each job runs on a worker with
// its inputs copied and its own working folder; results come back to the GUI
// thread through queued calls.
#include "editor/WaveCtrl.h"

#include "audio/AudioFileLoader.h"
#include "audio/AudioSaver.h"
#include "audio/EditHistory.h"
#include "audio/Mixdown.h"
#include "audio/TrackAddEdit.h"
#include "audio/WaveAddEdit.h"
#include "editor/WaveSaveDialog.h"
#include "platform/IMessageSink.h"
#include "platform/WorkingFolder.h"
#include "publish/ProgressDialog.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <thread>

namespace {

// Filter list for the open dialog: each entry names an extension in both letter cases, and the
// last entry matches every file.
const QString kOpenFilter = QStringLiteral(
    "MP3文件 (*.mp3 *.MP3);;KOX Files (*.KOX *.kox);;Windows音频文件 (*.wma *.WMA);;"
    "wav文件 (*.wav *.WAV);;ogg文件 (*.ogg *.OGG);;所有文件 (*)");

// A folder for the working files of one job inside this program's working
// folder, so two jobs at once never share one; removed with the job.
std::shared_ptr<QTemporaryDir> JobFolder()
{
    // An empty path means there is no working folder, so there is no job folder and the caller
    // reports failure.
    const QString base = WorkingFolder::Path();
    if (base.isEmpty())
        return nullptr;
    // The template is appended to the base exactly as given, so the folder lands inside the base
    // only when the base ends with a separator. QTemporaryDir fills in the XXXXXX and, by default,
    // deletes the folder when the last shared owner releases it. That owner is the job's lambda.
    auto folder = std::make_shared<QTemporaryDir>(base + QStringLiteral("job-XXXXXX"));
    // A folder that could not be created gives null, which callers treat the same as a missing
    // working folder.
    return folder->isValid() ? folder : nullptr;
}

} // namespace

void CWaveCtrl::StartWorker(std::function<void()> work)
{
    // Finished jobs are joined first, so the list does not grow with every open or save.
    ReapWorkers();
    auto worker = std::make_unique<Worker>();
    Worker* raw = worker.get();
    // The thread keeps a raw Worker pointer. It stays valid because a Worker is only erased after
    // its done flag is set and its thread is joined.
    raw->thread = std::thread([raw, work = std::move(work)] {
        work();
        // The flag is set after the work, including its queued result call, has returned. Joining
        // afterwards only waits for the thread to exit.
        raw->done = true;
    });
    m_workers.push_back(std::move(worker));
}

void CWaveCtrl::ReapWorkers()
{
    // Only workers that report done are joined, so this never blocks the GUI thread on a running
    // job. erase hands back the next element.
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void CWaveCtrl::WaitForWorkers()
{
    // Unlike ReapWorkers, this also joins jobs that are still running, blocking the GUI thread
    // until each one returns.
    for (auto& worker : m_workers)
        worker->thread.join();
    m_workers.clear();
}

void CWaveCtrl::ShowMessages(const QStringList& messages)
{
    for (const QString& message : messages) {
        // With no sink set, every message is dropped.
        if (m_messages)
            m_messages->ShowMessage(message);
    }
}

void CWaveCtrl::OnOpenAudio()
{
    // Clearing the right-click position keeps the open from reusing a stale one.
    m_menuPosition = 0;
    OnOpenAudioAtPosition();
}

void CWaveCtrl::OnOpenAudioAtPosition()
{
    // While a save or another dialog open holds the timeline, a new dialog open is refused.
    if (IsBusy())
        return;
    const QString path = m_chooseFile
                             ? m_chooseFile(this)
                             : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                            kOpenFilter);
    if (path.isEmpty())
        return;
    // An open from the file dialog holds the timeline until its clip is placed.
    SetBusy(true);
    StartOpen(path, true);
}

void CWaveCtrl::BrowseAudioToNewTrack()
{
    m_menuPosition = 0;
    // A null target makes PlaceClip put the clip on a new track.
    m_openTarget = nullptr;
    OnOpenAudioAtPosition();
}

void CWaveCtrl::OpenAudioToNewTrack(const QString& path)
{
    m_menuPosition = 0;
    m_openTarget = nullptr;
    OpenAudioFile(path);
}

void CWaveCtrl::OpenAudioFile(const QString& path)
{
    StartOpen(path, false);
}

void CWaveCtrl::StartOpen(const QString& path, bool heldBusy)
{
    // The worker gets everything by value: the track it names by id may be
    // gone by the time the clip is ready.
    const uint32_t startMs = MenuTime();
    // Id 0 means no target track. PlaceClip never matches 0.
    const uint64_t target = m_openTarget ? m_openTarget->GetId() : 0;
    // The worker captures the shared folder, so the folder lives exactly as long as the job's
    // lambda.
    auto folder = JobFolder();
    if (!folder) {
        // This releases the busy count taken in OnOpenAudioAtPosition; without it the timeline
        // would stay locked.
        if (heldBusy)
            SetBusy(false);
        ShowMessages({QStringLiteral("读取音频数据失败！")});
        return;
    }
    if (m_progress)
        m_progress->show();
    // The progress target is chosen once, on the GUI thread, and must outlive the worker.
    IProgress* progress = WorkerProgress();
    // The limit is copied, so a later SetDecodeLimit leaves this open unchanged.
    const uint64_t maxDecodedBytes = m_maxDecodedBytes;
    StartWorker([this, path, startMs, target, folder, heldBusy, progress, maxDecodedBytes] {
        // The result is held in a shared_ptr because the queued lambda must be copyable while the
        // clip inside it is move-only.
        auto result = std::make_shared<AudioFileLoader::Result>(
            AudioFileLoader::Load(path, folder->path(), startMs, progress, maxDecodedBytes));
        // The queued call runs on the GUI thread, the only thread that may touch tracks.
        QMetaObject::invokeMethod(
            this,
            [this, result, target, heldBusy] {
                ShowMessages(result->messages);
                OnClipLoaded(std::move(result->clip), target, heldBusy);
            },
            Qt::QueuedConnection);
    });
}

void CWaveCtrl::OnClipLoaded(std::unique_ptr<CWaveDoc> clip, uint64_t targetTrackId,
                             bool heldBusy)
{
    // This joins jobs that have already finished. The sending worker may still be exiting; it is
    // reaped by a later call.
    ReapWorkers();
    // The busy count is released even when loading failed, before the early return.
    if (heldBusy)
        SetBusy(false);
    if (!clip)
        return;
    // While a save's worker reads the track list, adding a track would change that list under it,
    // so the clip waits. The last save to finish places it.
    if (m_saving > 0) {
        m_pendingClips.push_back({std::move(clip), targetTrackId});
        return;
    }
    PlaceClip(std::move(clip), targetTrackId);
}

void CWaveCtrl::PlaceClip(std::unique_ptr<CWaveDoc> clip, uint64_t targetTrackId)
{
    // The target may have gone while the file was opening: then a new track.
    CAudioTrack* track = nullptr;
    // The scan does not stop at a match, so if ids repeated, the last matching track would win.
    for (const auto& held : m_tracks) {
        if (targetTrackId != 0 && held->GetId() == targetTrackId)
            track = held.get();
    }
    // Opening a file into an unchanged project leaves nothing unsaved.
    const bool wasClean = m_history && m_history->IsClean();
    std::unique_ptr<CEditRecord> record;
    CWaveDoc* raw = clip.get();
    // A new track gets a track-add record; an existing track gets a clip-add record.
    if (!track) {
        track = AddNewTrack();
        record = std::make_unique<CTrackAddEdit>(track);
    } else {
        record = std::make_unique<CWaveAddEdit>(raw);
    }
    clip->SetIndex(-1);
    track->AddClip(std::move(clip));
    record->SetOwner(this);
    AddRecord(std::move(record));
    if (wasClean)
        m_history->MarkClean();
    RebuildPlayList();
    Invalidate();
    emit clipAdded();
}

void CWaveCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is considered; any others are ignored.
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void CWaveCtrl::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    OpenAudioToNewTrack(urls.first().toLocalFile());
}

std::vector<CAudioTrack*> CWaveCtrl::TrackList() const
{
    // These are raw pointers. A save relies on them staying valid while the busy count blocks
    // changes to tracks.
    std::vector<CAudioTrack*> tracks;
    for (const auto& track : m_tracks)
        tracks.push_back(track.get());
    return tracks;
}

std::unique_ptr<CWaveDoc> CWaveCtrl::MixdownAll(IProgress* progress) const
{
    return Mixdown::All(TrackList(), GetProjectLength(), progress);
}

std::unique_ptr<CWaveDoc> CWaveCtrl::MixdownSelection(IProgress* progress) const
{
    return Mixdown::Selection(TrackList(), m_selStart, m_selEnd, progress);
}

bool CWaveCtrl::SaveAs()
{
    if (IsBusy() || !HasAudio())
        return false;
    SaveOptions options;
    // This is unsigned subtraction; SetSelection keeps start <= end, so it never wraps.
    const uint32_t selection = m_selEnd - m_selStart;
    bool chosen = false;
    if (m_chooseSave) {
        chosen = m_chooseSave(this, selection, GetProjectLength(), &options);
    } else {
        CWaveSaveDialog dialog(this, m_messages);
        dialog.setDirectory(m_saveFolder.isEmpty() ? QDir::homePath() : m_saveFolder);
        dialog.SetSelectionLength(static_cast<int>(selection));
        dialog.SetTotalLength(static_cast<int>(GetProjectLength()));
        chosen = dialog.exec() == QDialog::Accepted;
        options = dialog.Options();
    }
    if (!chosen)
        return false;
    auto folder = JobFolder();
    if (!folder) {
        ShowMessages({QStringLiteral("保存文件失败！")});
        return false;
    }
    // The worker reads the tracks: edits wait until it is done.
    SetBusy(true);
    ++m_saving;
    if (m_progress)
        m_progress->show();
    IProgress* progress = WorkerProgress();
    // What the worker mixes is fixed here; the tracks stay while it is busy.
    const std::vector<CAudioTrack*> tracks = TrackList();
    const uint32_t projectMs = GetProjectLength();
    const uint32_t selStart = m_selStart;
    const uint32_t selEnd = m_selEnd;
    StartWorker([this, options, folder, progress, tracks, projectMs, selStart, selEnd] {
        std::unique_ptr<CWaveDoc> mix =
            options.selectedPart ? Mixdown::Selection(tracks, selStart, selEnd, progress)
                                 : Mixdown::All(tracks, projectMs, progress);
        auto result = std::make_shared<AudioSaver::Result>();
        // With no mix, nothing is written. The stage is still marked done so a progress watcher
        // does not wait forever.
        if (mix)
            *result = AudioSaver::Save(*mix, options, folder->path(), progress);
        else if (progress)
            progress->StageDone();
        // The mix is freed on the worker, before the result is handed back.
        mix.reset();
        const bool wholeProject = !options.selectedPart;
        QMetaObject::invokeMethod(
            this,
            [this, result, wholeProject] {
                ReapWorkers();
                // Edits waited for the save: the history still names what it wrote.
                if (result->saved) {
                    m_saveFolder = QFileInfo(result->path).absolutePath();
                    if (wholeProject && m_history)
                        m_history->MarkClean();
                }
                SetBusy(false);
                // Saves can overlap. The pending clips are placed only when the count returns to
                // 0, in the order they arrived.
                --m_saving;
                ShowMessages(result->messages);
                emit saveFinished(result->saved);
                if (m_saving == 0) {
                    std::vector<PendingClip> pending;
                    // The list is swapped out first, so PlaceClip walks a private copy while
                    // m_pendingClips starts empty again.
                    pending.swap(m_pendingClips);
                    for (PendingClip& waiting : pending)
                        PlaceClip(std::move(waiting.clip), waiting.targetTrackId);
                }
            },
            Qt::QueuedConnection);
    });
    return true;
}

IProgress* CWaveCtrl::WorkerProgress() const
{
    // A worker progress that has been set takes precedence over the window. The result may be
    // null, and the workers check for that before each use.
    return m_workerProgress ? m_workerProgress : m_progress;
}
