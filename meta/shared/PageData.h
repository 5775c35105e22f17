// PageData: the process-wide holder of the save record. Screens read and change its fields in place
// (PageData::getInstance()->gold) and ask for a write with save(); the write happens on the next
// scheduler tick, so any number of changes and requests in one frame cost one write.
#pragma once

#include "engine/core/Ref.h"
#include "meta/shared/PageDataBlob.h"

class PageData : public eng::Ref, public PageDataBlob {
public:
    // Key of the record in the blob store, and where a record that could not be read whole is kept.
    static constexpr const char* dataKey = "data";
    static constexpr const char* damagedKey = "data.damaged";
    // Key of the deferred write on the engine's scheduler (target: the instance).
    static constexpr const char* saveTaskKey = "__qz_data_save";
    // Key of the retry of a write that the disk refused (disk full, I/O error).
    static constexpr const char* retryTaskKey = "__qz_data_retry";

    // Created and loaded on first use; lives until the end of the process.
    //
    // Loading: exactly 1464 stored bytes are taken as they are, every field then brought into range
    // (each change logged "SAVE: ..."), masonry + 5 for the new start. Nothing stored: a fresh player.
    // Anything else (a record of another length, text that is not base64): the stored text is first
    // copied to "data.damaged" (or "data.damaged-<n>" when that is taken) so it is never lost, then
    // every field that lies whole inside the readable bytes is kept and the others take their fresh
    // values; the keeping is logged. No write is requested by loading.
    static PageData* getInstance();
    static PageData* peekInstance();
    // Writes a pending save at once, then drops the instance; the next getInstance loads again.
    // For tests and tools that need a fresh process state.
    static void destroyInstance();

    // Requests the deferred write (see the class comment). A request while one is pending on the
    // running director's scheduler is ignored. Without a director there is no frame to wait for and
    // the record is written at once.
    void save();
    bool isSavePending() const { return m_savePending; }
    // Writes the record now and clears the pending flag. When the disk refuses the write, the
    // stored settings keep it and a retry is scheduled for when their back-off allows one.
    void saveNow();

    // masonry += n when n > 0, stopping at the largest int; no write is requested.
    void _addexgold(int n);
    // The reward rule of the share and more-games buttons: when counter `index` (PageDataBlob::Reward)
    // is above 0, masonry += counter and the counter -= 1. Returns the masonry paid (0 for a bad index).
    int payReward(int index);
    // gold := min(gold + n, 888888) for n > 0; a sum that would wrap keeps the old gold.
    void addGoldCapped(int n);
    // Takes n (>= 0) of the currency when there is enough and returns true; otherwise changes nothing.
    bool spendGold(int n);
    bool spendMasonry(int n);

    static constexpr int goldCap = 888888;

    // How the record was obtained by the last load.
    enum class LoadResult { Fresh, Stored, Salvaged };
    LoadResult loadResult() const { return m_loadResult; }

protected:
    PageData() = default;
    ~PageData() override;

private:
    void load();
    void keepDamagedText(const std::string& text);
    void flushOnExit();
    void scheduleRetry();

    bool m_savePending = false;
    LoadResult m_loadResult = LoadResult::Fresh;
};
