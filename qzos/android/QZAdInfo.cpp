// The ad rules singleton, its stored record and the offer list.
#include "qzos/android/QZAdInfo.h"

#include "engine/services/UserDefault.h"
#include "qzos/core/QZIntrusivePtr.h"
#include "qzos/core/QZSaveBlob.h"

namespace {

// A null pointer here means the rules are not loaded yet. While it is set, this reference keeps
// the object alive, and getInstance() hands out the bare pointer without passing on ownership.
qzboost::intrusive_ptr<QZ_AD_INFO> s_info;

// Writes the low byte first, whatever the machine's byte order: 300 is 0x12C and becomes 2C 01 00
// 00. Going through uint32_t gives negative values a defined bit pattern, so -1 becomes four FF
// bytes.
void putInt(std::array<uint8_t, 28>& r, size_t at, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < 4; ++i)
        r[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t getInt(const std::array<uint8_t, 28>& r, size_t at)
{
    // Collected unsigned because the top byte may reach the sign bit; the cast at the end restores
    // negative values.
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(r[at + i]) << (8 * i);
    return static_cast<int32_t>(u);
}

} // namespace

// The constructor is private, so creation goes through this befriended struct.
struct QZAdInfoAccess {
    static QZ_AD_INFO* make() { return new QZ_AD_INFO(); }
};

QZ_AD_INFO* QZ_AD_INFO::getInstance()
{
    if (!s_info) {
        s_info = qzboost::intrusive_ptr<QZ_AD_INFO>(QZAdInfoAccess::make(), false);
        std::array<uint8_t, 28> record {};
        // A missing record or one of another length is not read in part: all seven rules then take
        // their defaults.
        if (qz_dataLoad(QZ_AD_INFO_KEY, record.data(), static_cast<int>(record.size())) == 28)
            s_info->fromRecord(record);
        else
            s_info->setDefaults();
    }
    return s_info.get();
}

void QZ_AD_INFO::destroyInstance()
{
    s_info = nullptr;
}

void QZ_AD_INFO::setDefaults()
{
    serverAd = true;
    secBetweenAd = 40;
    chartboostPercent = 1000;
    chartboostEnable = 1;
    admobPercent = 1000;
    admobEnable = 1;
    bootHappyTime = 300;
}

std::array<uint8_t, 28> QZ_AD_INFO::toRecord() const
{
    std::array<uint8_t, 28> r {};
    r[0] = serverAd ? 1 : 0;
    putInt(r, 4, secBetweenAd);
    putInt(r, 8, chartboostPercent);
    putInt(r, 12, chartboostEnable);
    putInt(r, 16, admobPercent);
    putInt(r, 20, admobEnable);
    putInt(r, 24, bootHappyTime);
    return r;
}

void QZ_AD_INFO::fromRecord(const std::array<uint8_t, 28>& r)
{
    // Any nonzero byte counts as true, though toRecord() writes only 0 or 1.
    serverAd = r[0] != 0;
    secBetweenAd = getInt(r, 4);
    chartboostPercent = getInt(r, 8);
    chartboostEnable = getInt(r, 12);
    admobPercent = getInt(r, 16);
    admobEnable = getInt(r, 20);
    bootHappyTime = getInt(r, 24);
}

void QZ_AD_INFO::save() const
{
    const auto r = toRecord();
    qz_dataSave(QZ_AD_INFO_KEY, r.data(), static_cast<int>(r.size()));
    eng::UserDefault::getInstance()->flush();
}

std::vector<QZManagerInfo>& qz_adOffers()
{
    static std::vector<QZManagerInfo> offers;
    return offers;
}
