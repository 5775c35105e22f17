// The server's ad rules (QZ_AD_INFO, kept between runs as a 28-byte save blob) and the promotion
// offers of the last answer (QZManagerInfo, memory only).
#pragma once

#include "engine/core/Ref.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QZ_AD_INFO : public eng::Ref {
public:
    // Created with the defaults, then restored from "_manager_data_" when exactly 28 bytes are stored.
    static QZ_AD_INFO* getInstance();
    // Drops the singleton (the next getInstance() restores from the store again).
    static void destroyInstance();

    void setDefaults();
    // The stored form: little-endian, server ad at 0 (0/1, then 3 zero bytes), the six int32 at 4..24.
    std::array<uint8_t, 28> toRecord() const;
    void fromRecord(const std::array<uint8_t, 28>& record);
    // qz_dataSave("_manager_data_", record) and a flush of the stored settings.
    void save() const;

    bool serverAd = true;            // "server_ad"
    int32_t secBetweenAd = 40;       // "sec_between_ad"
    int32_t chartboostPercent = 1000; // "v2_chartboost_percent" (stored only)
    int32_t chartboostEnable = 1;    // "v2_chartboost_enable" (stored only)
    int32_t admobPercent = 1000;     // "v2_admob_percent" (stored only)
    int32_t admobEnable = 1;         // "v2_admob_enable" (stored only)
    int32_t bootHappyTime = 300;     // "boothappytime": seconds without ads after the first request

private:
    QZ_AD_INFO() = default;
    friend struct QZAdInfoAccess;
};

inline constexpr const char* QZ_AD_INFO_KEY = "_manager_data_";

// One promotion offer (texts GBK).
struct QZManagerInfo {
    std::string appId;
    std::string yesButton;
    std::string noButton;
    std::string title;
    std::string text;
    std::string url;
    bool shown = false;
};

// The offers of the last answer that enabled server ads; empty at start.
std::vector<QZManagerInfo>& qz_adOffers();
