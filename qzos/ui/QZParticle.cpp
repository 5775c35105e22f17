// QZParticle: the prototype cache of particle files.
#include "qzos/ui/QZParticle.h"

#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZIntrusivePtr.h"
#include "qzos/core/QZText.h"

#include <map>

namespace {

// Loads each particle file once and answers later requests with copies of the kept prototype. The
// map's key is the name as passed, before its conversion to UTF-8. A failed load stores nothing,
// so the next request reads the file again.
std::map<std::string, qzboost::intrusive_ptr<QZParticle>>& prototypes()
{
    static std::map<std::string, qzboost::intrusive_ptr<QZParticle>> s_prototypes;
    return s_prototypes;
}

} // namespace

QZParticle* QZParticle::create(const std::string& fileName)
{
    auto& cache = prototypes();
    auto it = cache.find(fileName);
    if (it == cache.end()) {
        // The false makes the pointer adopt the reference the new object starts with instead of
        // adding another.
        qzboost::intrusive_ptr<QZParticle> prototype(new QZParticle(), false);
        if (!prototype->initWithFile(qz_gbkToUtf8(fileName)))
            return nullptr;
        // A prototype is never part of a scene: it takes no frame updates.
        prototype->unscheduleUpdate();
        it = cache.emplace(fileName, prototype).first;
    }
    return it->second->cloneAndAutoRelease();
}

QZParticle* QZParticle::cloneAndAutoRelease() const
{
    auto* copy = new QZParticle();
    // The copy is not in the autorelease pool yet, so a failure here has to delete it by hand.
    if (!copy->initWithTotalParticles(getTotalParticles())) {
        delete copy;
        return nullptr;
    }
    copy->setSettings(getSettings());
    copy->setTexture(getTexture());
    copy->m_plistFile = m_plistFile;
    copy->setPosition(qz_vsAt(0.5f, 0.5f));
    copy->autorelease();
    return copy;
}

void QZParticle::removeAllPrototypes() { prototypes().clear(); }

size_t QZParticle::getPrototypeCount() { return prototypes().size(); }
