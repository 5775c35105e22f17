// nodeback: the glow drawn behind a prop, colour-free or glow piece: a spinning double halo for a
// bomb, two streams of sparks for each line prop, a star sparkle for a glow.
#pragma once

#include "board/nodetype.h"
#include "engine/core/Node.h"

class nodeback : public eng::Node {
public:
    // The glow for type.bits (0x10 row, 0x20 column, 0x40 bomb, 0x80 glow; several give several).
    static nodeback* create(const nodetype& type);
    bool init() override;

    const nodetype& getType() const { return m_type; }
    // Number of glow parts made (halo pair = 1, each particle stream = 1, sparkle = 1).
    int partCount() const { return m_parts; }

protected:
    explicit nodeback(const nodetype& type) : m_type(type) { m_type.node = nullptr; }

private:
    nodetype m_type;
    int m_parts = 0;
};
