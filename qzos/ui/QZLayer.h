// QZLayer: the engine's layer with the framework's touch mix-in (the scroll view's container).
#pragma once

#include "engine/core/Layer.h"
#include "qzos/core/QZDebug.h"
#include "qzos/ui/QZTouchable.h"

#include <memory>
#include <string>

class QZRectHint;

class QZLayer : public eng::Layer, public QZTouchable<QZLayer> {
public:
    // Initialised and autoreleased; the caller is recorded as the creation site (developer builds).
    static QZLayer* create(const QZSourceSite& site = QZSourceSite::current());

    // Draws the developer hint around the layer when one is showing.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

    // Developer hint "QZLayer" (see qz_rectHintAssignStackLevel); every layer carries one while the
    // developer aids are on.
    void assignStackLevel(int level);
    void assignFileLine(const std::string& file, int line);
    const QZRectHint* getRectHint() const { return m_rectHint.get(); }

protected:
    QZLayer();

private:
    std::shared_ptr<QZRectHint> m_rectHint;  // developer outline (developer builds only)
    QZStackInfo m_site;
};
