/*
 * Restores the window, the profile and the arrangement at start, then keeps them saved until the
 * program quits. Saves come from three sides: a short timer after reported changes, a periodic
 * comparison of snapshots for changes that nobody reported, and finish at the end. All of them go
 * through saveSession, which does nothing before restoreSession has completed or after finish. The
 * arrangement travels as a map whose keys are the store's own, so saving it is a plain copy.
 */
#include "app/storage/session.h"

#include "app/storage/profiles.h"
#include "app/storage/session_log.h"
#include "app/ui/panel_host.h"
#include "app/views/chart_grid.h"
#include "core/settings/settings_document.h"
#include "core/settings/settings_store.h"
#include "core/settings/store_keys.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocale>
#include <QSplitter>

#include <array>

namespace {

constexpr int kSaveDelayMs = 1500;
constexpr int kSnapshotPeriodMs = 30'000;
constexpr int kDefaultTransparencyPercent = 80;
constexpr int kLeastChartHeightPx = 81;

// Saving and restoring both go through this table, so each panel is read back from the keys it was
// written to. The pointers lead to the panels themselves, not into `layout`.
std::array<std::pair<storeKey::FloatingPanel, PanelHost*>, 3> readoutPanels(const Session::Layout& layout)
{
    return {{{storeKey::floatingPanel("markers"), &layout.markersHost},
             {storeKey::floatingPanel("analysis"), &layout.analysisHost},
             {storeKey::floatingPanel("log"), &layout.logHost}}};
}

void restorePanelState(const SettingsStore& store, const storeKey::FloatingPanel& keys, PanelHost& host)
{
    // A missing position reads as -1 and a missing width as 0, so a panel that was never stored
    // keeps its own geometry.
    const QPoint position(store.value(keys.x, -1).toInt(), store.value(keys.y, -1).toInt());
    if (const int width = store.value(keys.width).toInt(); position.x() >= 0 && position.y() >= 0 && width > 0)
        host.setFloatingGeometry(position, width);
    host.setTransparency(store.value(keys.transparency, kDefaultTransparencyPercent).toInt());
    // Position, width and transparency are set by now, so the panel has them when it begins to
    // float.
    if (store.value(keys.on).toBool()) {
        host.show();
        host.setFloating(true);
    }
}

void restoreSizes(QSplitter& splitter, const QString& text)
{
    QList<int> sizes;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts))
        sizes.append(part.toInt());
    // "420,160,200" is applied. "420,160" has too few sizes and "80,300,200" too low a first one,
    // so the splitter keeps what it has; a part that is not a number counts as 0.
    if (sizes.size() == 3 && sizes.first() >= kLeastChartHeightPx)
        splitter.setSizes(sizes);
}

QString sizesText(const QSplitter& splitter)
{
    QStringList parts;
    for (const int size : splitter.sizes())
        parts.append(QString::number(size));
    return parts.join(',');
}

void logSave(const Settings& settings, const QRect& geometry, bool maximized)
{
    // The fewest digits that read back as the same value, without an exponent: 50.0 gives "50" and
    // 1500.25 gives "1500.25".
    const auto mhz = [](double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); };
    appendSessionLog(QString("save: %1 bytes, %2 pts, %3-%4 MHz, geometry %5,%6 %7x%8%9")
                         .arg(QJsonDocument(settingsToJson(settings)).toJson(QJsonDocument::Compact).size())
                         .arg(settings.points)
                         .arg(mhz(settings.startMHz), mhz(settings.stopMHz))
                         .arg(geometry.x())
                         .arg(geometry.y())
                         .arg(geometry.width())
                         .arg(geometry.height())
                         .arg(QString(maximized ? " (maximised)" : "")));
}

} // namespace

Session::Session(SettingsStore& store, Profiles& profiles, Layout layout, QWidget* window)
    : QObject(window)
    , store_(store)
    , profiles_(profiles)
    , layout_(layout)
    , window_(window)
    , placement_(store, window)
{
    sessionSaveTimer_.setSingleShot(true);
    connect(&sessionSaveTimer_, &QTimer::timeout, this, &Session::saveSession);
    connect(&sessionTimer_, &QTimer::timeout, this, [this] {
        // Before the first save savedSnapshot_ is empty and equals no snapshot, so the first check
        // always saves.
        if (sessionSnapshot() != savedSnapshot_)
            saveSession();
    });
    connect(&placement_, &WindowPlacement::changed, this, &Session::scheduleSessionSave);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Session::finish);
}

void Session::restoreSession()
{
    placement_.restoreWindowGeometry();
    profiles_.restoreProfile();
    appendSessionLog(QString("restore: VNA profile %1, display layout %2")
                         .arg(profileIndex(profiles_.appliedProfile()))
                         .arg(layout_.charts.displayLayout()));
    restoreArrangement();

    // Only now, because restoring can itself move and resize the window, and a save scheduled by
    // that could store a half-restored session.
    sessionSaveEnabled_ = true;
    sessionTimer_.start(kSnapshotPeriodMs);
}

void Session::restoreArrangement()
{
    layout_.charts.setMaximizedSlot(store_.value(storeKey::kMaximizedSlot, -1).toInt());
    restoreSizes(layout_.chartSplit, store_.value(storeKey::kChartSplit).toString());
    for (const auto& [keys, host] : readoutPanels(layout_))
        restorePanelState(store_, keys, *host);

    // Read after the panels are restored: a log that floats counts as shown, even if it was stored
    // as hidden.
    const bool logShown = store_.value(storeKey::kLogVisible).toBool() || layout_.logHost.isFloating();
    layout_.logHost.setVisible(logShown);
    emit logVisibilityRestored(logShown);
}

void Session::scheduleSessionSave()
{
    // Each call restarts the timer: changes at 0, 1000 and 2000 ms lead to one save at 3500 ms.
    if (sessionSaveEnabled_)
        sessionSaveTimer_.start(kSaveDelayMs);
}

void Session::saveSession()
{
    if (!sessionSaveEnabled_)
        return;
    // Taken once, so that the stored arrangement, the log line and the later comparison describe
    // the same moment.
    const Snapshot snapshot = sessionSnapshot();
    profiles_.saveCurrentProfile();
    placement_.saveWindowGeometry();
    for (const auto& [key, value] : snapshot.arrangement.asKeyValueRange())
        store_.setValue(key, value);
    // isHidden tells whether the log itself was hidden; isVisible would also be false whenever its
    // window is not on screen.
    store_.setValue(storeKey::kLogVisible, !layout_.logHost.isHidden());
    // Each value is read and written back as an integer, so a number stays as it is and a missing
    // key becomes 0.
    for (const char* key : {storeKey::kLegacyLayout2, storeKey::kLegacyLayout3})
        store_.setValue(key, store_.value(key).toInt());

    logSave(snapshot.settings, snapshot.geometry, snapshot.maximized);
    savedSnapshot_ = snapshot;
}

void Session::finish()
{
    // Has to precede the clearing of the flag, which turns saveSession into a no-op. A second
    // call, or a short timer still running, therefore saves nothing more.
    saveSession();
    sessionSaveEnabled_ = false;
    sessionTimer_.stop();
    store_.flush();
}

Session::Snapshot Session::sessionSnapshot() const
{
    return {profiles_.collectSettings(), placement_.sessionGeometry(), window_->isMaximized(), arrangement()};
}

/// The charts, the splitter and the read-out panels, by their keys in the store.
QVariantMap Session::arrangement() const
{
    QVariantMap values{{storeKey::kMaximizedSlot, layout_.charts.maximizedSlot()},
                       {storeKey::kDisplayLayout, layout_.charts.displayLayout()},
                       {storeKey::kChartSplit, sizesText(layout_.chartSplit)}};
    for (const auto& [keys, host] : readoutPanels(layout_)) {
        values.insert({{keys.on, host->isFloating()},
                       {keys.x, host->floatingPosition().x()},
                       {keys.y, host->floatingPosition().y()},
                       {keys.width, host->floatingWidth()},
                       {keys.transparency, host->transparency()}});
    }
    return values;
}
