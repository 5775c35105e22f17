// PageData: loading the save record, the deferred write, and the currency operations.
#include "meta/shared/PageData.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/UserDefault.h"
#include "qzos/core/QZBase64.h"
#include "qzos/core/QZIntrusivePtr.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZSaveBlob.h"
#include "qzos/core/QZString.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

qzboost::intrusive_ptr<PageData> s_instance;

void logSave(const std::string& text)
{
    __QZLOG(__FILE__, __LINE__)("SAVE: %s", text.c_str());
}

} // namespace

PageData* PageData::getInstance()
{
    if (!s_instance) {
        s_instance = qzboost::intrusive_ptr<PageData>(new PageData(), false);
        s_instance->load();
    }
    return s_instance.get();
}

PageData* PageData::peekInstance() { return s_instance.get(); }

void PageData::destroyInstance()
{
    if (!s_instance) return;
    if (s_instance->m_savePending) s_instance->saveNow();
    if (eng::UserDefault::getInstance()->hasUnsavedChanges()) eng::UserDefault::getInstance()->flushNow();
    if (eng::Director::hasInstance()) {
        eng::Director::getInstance()->getScheduler()->unschedule(saveTaskKey, s_instance.get());
        eng::Director::getInstance()->getScheduler()->unschedule(retryTaskKey, s_instance.get());
    }
    s_instance = nullptr;
}

PageData::~PageData() = default;

void PageData::load()
{
    m_savePending = false;
    reset();
    if (!eng::UserDefault::getInstance()->ownsStore()) {
        logSave("another copy of the game is using the save folder: this one plays on without saving");
        qz_msgBox("Saving", "Another copy of the game is running. This one can be played, but its progress will not be saved.");
    }
    const std::string text = eng::UserDefault::getInstance()->getStringForKey(dataKey, "");
    if (text.empty()) {
        m_loadResult = LoadResult::Fresh;
        logSave("no stored \"data\": a fresh player");
        return;
    }
    // Room for whatever the text decodes to, and the 0 byte qz_dataLoad puts after a short record.
    std::vector<uint8_t> bytes(std::max<size_t>(qz_base64_decode_len(text.c_str()), size) + 1);
    const int n = qz_dataLoad(dataKey, bytes.data(), int(bytes.size()));
    int kept = 0;
    if (n == size) {
        kept = fromBytes(bytes.data(), n);
        m_loadResult = LoadResult::Stored;
    } else {
        // A cut-off or overlong record, or text that is not base64: the layout has no version, so its
        // first bytes are still the fields they always were. Keep those that are whole, keep the
        // stored text itself aside, and start the rest fresh.
        keepDamagedText(text);
        kept = fromBytes(bytes.data(), n);
        m_loadResult = LoadResult::Salvaged;
        logSave(qz_format("stored \"data\" is %d bytes, want %d: kept the fields in its first %d bytes, the "
                          "rest starts fresh; the stored text is kept under \"%s\"",
                          n, int(size), kept, damagedKey));
    }
    for (const std::string& note : sanitize()) logSave("stored \"data\": " + note);
    // The bonus of a new start, when the stored masonry was kept.
    if (kept >= int(offsetof(PageDataBlob, masonry) + 4)) _addexgold(5);
    livesMax = maxLives;
}

void PageData::keepDamagedText(const std::string& text)
{
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    std::string key = damagedKey;
    for (int i = 2; ; ++i) {
        const std::string held = settings->getStringForKey(key, "");
        if (held.empty() || held == text) break;
        key = qz_format("%s-%d", damagedKey, i);
    }
    settings->setStringForKey(key, text);
    if (!settings->flush()) logSave("could not write the kept copy of \"data\"");
}

void PageData::save()
{
    if (!eng::Director::hasInstance()) {
        saveNow();
        return;
    }
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    // A request of an earlier director that never got its tick is made again on this one.
    if (m_savePending && scheduler->isScheduled(saveTaskKey, this)) return;
    m_savePending = true;
    scheduler->schedule([this](float) { saveNow(); }, this, 0.0f, 0, 0.0f, false, saveTaskKey);
    flushOnExit();
}

// A request made in the last frame before the frame loop ends is written when the timer goes away
// (its exit list runs as the director shuts down), not lost.
void PageData::flushOnExit()
{
    __vesk__::hTimer* timer = __vesk__::hTimer::getInstance();
    for (const auto& e : timer->exitFuncs)
        if (e.target == this) return;
    timer->exitFuncs.push_back({this, 0, [] {
        if (PageData* d = PageData::peekInstance(); d && d->m_savePending) d->saveNow();
        // The last chance for a write that the disk refused so far.
        eng::UserDefault* settings = eng::UserDefault::getInstance();
        if (settings->hasUnsavedChanges() && settings->ownsStore()) settings->flushNow();
    }});
}

void PageData::saveNow()
{
    const std::vector<uint8_t> bytes = toBytes();
    // qz_dataSave also writes the stored settings to disk.
    qz_dataSave(dataKey, bytes.data(), int(bytes.size()));
    m_savePending = false;
    scheduleRetry();
}

// A refused write stays in the stored settings; without a retry it would wait for the next save
// request, which may never come before the player quits. Once a second the settings are asked to
// flush; their back-off decides whether that touches the disk.
void PageData::scheduleRetry()
{
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    if (!settings->hasUnsavedChanges() || !settings->ownsStore() || !eng::Director::hasInstance()) return;
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (scheduler->isScheduled(retryTaskKey, this)) return;
    scheduler->schedule(
        [this](float) {
            eng::UserDefault* ud = eng::UserDefault::getInstance();
            ud->flush();
            if (!ud->hasUnsavedChanges() && eng::Director::hasInstance())
                eng::Director::getInstance()->getScheduler()->unschedule(retryTaskKey, this);
        },
        this, 1.0f, false, retryTaskKey);
}

void PageData::_addexgold(int n)
{
    if (n <= 0) return;
    masonry = masonry > INT_MAX - n ? INT_MAX : masonry + n;
}

int PageData::payReward(int index)
{
    if (index < 0 || index >= rewardCount) return 0;
    const int paid = rewards[index];
    if (paid <= 0) return 0;
    _addexgold(paid);
    rewards[index] -= 1;
    return paid;
}

void PageData::addGoldCapped(int n)
{
    if (n <= 0) return;
    const int64_t sum = std::min<int64_t>(int64_t(gold) + n, goldCap);
    if (sum >= gold) gold = int32_t(sum);
}

bool PageData::spendGold(int n)
{
    if (n < 0 || gold < n) return false;
    gold -= n;
    return true;
}

bool PageData::spendMasonry(int n)
{
    if (n < 0 || masonry < n) return false;
    masonry -= n;
    return true;
}
