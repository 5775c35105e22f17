// QZMenuAndroidPrivacyPolicy: the button picture, its two looks and the press.
#include "qzos/android/QZMenuAndroidPrivacyPolicy.h"

#include "engine/core/Image.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "qzos/android/QZShare.h"
#include "qzos/core/QZBase64.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZLog.h"
#include "qzos/ui/MenuItemSprite.h"

namespace {

// "Privacy Policy" on a translucent rounded plate, 176 x 34, PNG.
const char* const kButtonPicture =
    "lF5fWyQkNyojJik5eHp5ijs+QfRHSk1yY1pZXF9n5a9JbnF8W8PBwdf+Y3kr++ns4rRoo1br7cDH+tvm39TWyfze5tpfXmCbHG8s"
    "cFI4FptJGiYVzS91LMcAPjYmVsiMe/86vGh3a6OFasxQZMPWeGXg4xCuetF/faN6IOg8a4td2FGZ2Idjl558XqFqsW+nkWu4flKN"
    "8KEb3J9Y6ToU67er8tEHAgW8MyARXMsx3aEbqKMl0JWk3evkfiYyQlzHC0sNdPnaT/BLao1bcta0tEH/dkONjLeQ+58bpccF/a7t"
    "9bIpYnQuIMDjCUwToh0Y1OcW5NHm7jDgdNPcCAavCdsi1SVnmLkKo0psbM1Zn2erl0eEnlqTkJgmwzsGY4eojnfhM5/inyDdPiiT"
    "wyRqGEyXIVEsyjUwnQfX6sFuXHJ91wx45Tpp8IqACq5rMDuL+aeU+Tl/zYxEFheBmx/LMJYefPB/AaQWCRb9/ljLI31PEZ7tQxPM"
    "2tJ/AI/z+ttUSNMRwpZMzMN4yzTyxE6Xt64T41tqJ9lXr8dhhT2sC4cH6rWyeLli0iRhv/y4mCfCBfHyP0SIUs1R1lTe7U7cufXy"
    "0S+PiHhgi2bnS0+kYxt11+WBvZFJH1cECEwAaL+cgvjaIexKEMmnBtkgTTRzHWKFhiPQ3h0SWLIh7e9EBcjTDo4U1xiZh1Ns8ejh"
    "E+2UeN11n/OtopU+rtAVPAht05u0Oc6KRauTOOo4pfQeJXjesaKkte6811qCH5GA4fgxrNSjBroNc0/MsWWrItuvUIQFI/LjVn83"
    "QJbhBqLqgiMAUh7UTq0b6JJ98afQg5cu2J0Pryb5WbfGPIFVyW7/NY6OSSHK2nfh0ny9yvcM4LcJiE/DXDdmB7Rv0OYOpZNm2q4E"
    "P9EhqUG6v1yFY9YcxFHNIiUyuJ3L2VIc9ipdn6HL5BVqI5EOhSIVZD+vjZsjDZ81tpaKbSHMsggYACMEdpGAoT2otrSGjIKa8dLs"
    "bsr8eUxFi9JUKk0BoheWkp75mUI8wB/7zB/vJV0ZYeFUcEMMkgf3Lb9xwMLH/j0z28UpQRhFBcKwJFsEt0NmzM2o2Dr5XDuCO2RT"
    "p4CPzydWiJSqrIT4tHBk/jPS3echwKa5QipWD62ISue/fyT0nnAsgrsIHCEvEFlDYoTpFrM/24CNXrJo0Cg16qIeWa0HF6ikYC6G"
    "fz56g0ykl60Lj+xlz77HoNgb9P3ubD42Z2y//vnuExm80jt9GtVvvgWt9hjD6/dPo8Qo92fmCk3wecMqTG6NMeRnkJAnoOMEfvs/"
    "5+o5joS1+ikslqnKNrM4ak64TPUB/iUuZfq1yszVQSufb/ZMiODPv8sKUbLa6bL42OZaTHMypbdDm5eFRS+CEiBv2NT5S9XMRvP1"
    "+BkpuRHW5NhO0wvXer6FtTQpVOQbnStRGs9wkBiOH4a62dkw4Y+4ayuwoCOAapIjPgpnRhyT0q7YREfakETV5YQokyiP+xOTCr5o"
    "qNytSFl6kWovWEIPilOC8b04GTiVwKRJ30viXmBBBhuKlv0RQDeqKiAaqiUfKzg0V1pyQcvfB4l7jzGquam+7H8L9ioyWkCxpp/N"
    "5jKePmW+fuGMYOid7kNk+xyLI1GcMzJPhlZy+4MM8TYP6bxG12NpFOv/rhNaTFozUwfs2feGUIeew6juO8NAnFakl3DJJPTwUQQv"
    "qCSzCmd2JTna7EYuQY3fVGghWUX7QIFqKxL72wqNPdM2QDbfJuVSWyySjlp+fzomb1DnSbpSqBQHlDJsK+3FuVqwOGnG2uBVC7Z+"
    "7R1c2d0kDGYEoM4/Fz4zp/FjPwX1S1wafAg+DqZTtDTl1ewRR0lULCpHeFar4mxhEpyC7nhtbJxi7Nqz5z8YNkP8ckeXZ8ziHznR"
    "U41aKJx7wf/TG/oD+UpytHjKJnrGlexL6Tten4oSLHJLjwoCZkYYN0WbJOFR6Tw7lI3R7FUoe5bvFAqtyTC5hWk4se8W9MLrsjxZ"
    "dOMZk3w8c+EkaSDDmzk6cq2syqJIwNtmagNGjE2OEwlXZ0oFwp2WesFAWsq2A1IxoE9qOaR9nwvj9OBMCTleVNUzkvAgOaFkFtRx"
    "YaiAd1xKwvABj2JqrsAkOnpOmhFlIkn6Zxpu8wHonNtWkDV/RTiCAbfYZqUqw2ukSo7KsPmnzqQSHML2Yvi7XAH60bftfQ9zy+o3"
    "E90O18XT5omGC6tsueE3INJBOU2hy9dz2p6Mk1KS4NWnFJoZE/JjYsQOuH6BO38Dz145UE8B+F5zU3UL7qntzpNI89Ya41urnq99"
    "X5iplY3BbwCCMJkM7O7K/bYPmUA/Ex/EpNzpf+iSsIEbFmnUyaDo7w12X19kPJtv/5PKKe/ZLinrarvCFGAO5ZQw519+Z3WdhvcF"
    "Wo92dFwH9bhCjB7A5Zn4BBcsTjrL8NaOOHwbWGtw59Eq+pQ+Xr6ac+w+CR+Pffmu0lTExL98jMAPbY+5M03DHFrU9Belsc5/dPde"
    "xvSyM44NhDSCMV8no4q5FF+hlLd04fghcZMynEhK3cbXiZd+RJZLInTP+JxZSIVXhyCjBhRVR76u8ZjFk2gkNXmoG4skL7OCOaiK"
    "S9LXBrKRIESk9t1puu7exe7U6HG5CKa3dXriH03FtZBvjO6tdC57xzVWuNwIRgLInxnuQpKA/FWoBAmS/cj93jK0O1kUn0EiKzmQ"
    "a+dbdv5LzeHsgfjpZ3PKMARwiq1kSj/Wb9D9H0H1RWeGvo6c3lost7IqpeKWmwA+2508lK8nAXorOFvUjbepWY5Hl260QqMAzhd/"
    "bF8W4XRkoAbCo8WX846/erdcmsOVw2Xi1S3LoGuqh4NLFgxTXzsuCJkAgVsQLlybl/tJAUhLndsS+ZmYLJSibGg/EZjLesHZ/0Yu"
    "CqOQO9k5rb0VYCVZ9Wi2TfK/u72JTQqMcdTmANzRvuB3vFIw9pgdAV0HWozcYC+cFFgSPdz1STVNDyQWPkGMDgVGNfN9ZVGwW8Dj"
    "pfzTfik1ghYYjQGTteFh0a6sZqTy48ncLoASz0rkI5KDwlIhoe8GocDT7EiWJCoGIToJ5vFzimA3iQDI8h8kWKH6EXADOwg+QURH"
    "k5KelwSbvOE=";

// A cache key, not a file name: the picture is built into the program, and the key lets later
// buttons find the finished texture.
const char* const kTextureKey = "__qz_privacy_policy_button";

// Looks in the cache first, so the picture is decoded only when no texture is stored under the
// key. A null result travels upwards: initButton returns false, createButton deletes the menu, and
// Create returns null.
eng::Texture* buttonTexture()
{
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    if (eng::Texture* t = cache->getTextureForKey(kTextureKey)) return t;
    const std::vector<uint8_t> png = qz_base64DecodeV2(kButtonPicture);
    eng::Image* image = eng::Image::create();
    // An empty decoding result is caught first, so the image reader is not handed an empty buffer.
    if (png.empty() || !image->initWithImageData(png.data(), png.size())) {
        __QZLOG2("PRIVACY: the button picture cannot be read\n");
        return nullptr;
    }
    return cache->addImage(image, kTextureKey);
}

} // namespace

// Construction has two steps, because a constructor cannot report failure: the base init comes
// first, then the button, which needs an initialised node to be added to.
QZMenuAndroidPrivacyPolicy* QZMenuAndroidPrivacyPolicy::createButton()
{
    auto* menu = new QZMenuAndroidPrivacyPolicy();
    if (!menu->init() || !menu->initButton()) {
        // Plain delete is right here, since the menu has not yet been handed to the autorelease
        // pool.
        delete menu;
        return nullptr;
    }
    // From here the pool holds the reference: the caller must add the menu to a parent or retain
    // it, and must not delete it.
    menu->autorelease();
    return menu;
}

// Null means that the button could not be built, so callers have to check the result. With a null
// `layer` the menu is returned without a parent, and fx and fy are not used.
QZMenuAndroidPrivacyPolicy* QZMenuAndroidPrivacyPolicy::Create(eng::Node* layer, float fx, float fy)
{
    QZMenuAndroidPrivacyPolicy* menu = createButton();
    if (!menu || !layer) return menu;
    // The menu is attached before the conversion below, because convertToNodeSpace depends on the
    // transforms of its parents.
    layer->addChild(menu, PRIVACY_Z);
    // The point for fx, fy is taken as a position in the layer, turned into world coordinates and
    // then into the menu's own space, in which its child button is placed. This way the button
    // lands on the intended spot even if the menu has an offset of its own.
    menu->getButton()->setPosition(menu->convertToNodeSpace(layer->convertToWorldSpace(qz_vsAt(fx, fy))));
    return menu;
}

// Both looks share one texture and differ only in position. m_button is set here, so getButton is
// meaningful only after this has succeeded, which createButton makes sure of.
bool QZMenuAndroidPrivacyPolicy::initButton()
{
    eng::Texture* texture = buttonTexture();
    if (!texture) return false;
    eng::Sprite* normal = eng::Sprite::createWithTexture(texture);
    // A second sprite is needed because the pressed look has a position of its own; moving a
    // shared one would shift the normal look as well.
    eng::Sprite* selected = eng::Sprite::createWithTexture(texture);
    // No disabled picture of its own: a disabled button keeps the normal one.
    m_button = MenuItemSprite::create(normal, selected, nullptr, [this](eng::Ref* sender) { OnPrivacyPolicy(sender); });
    if (!m_button) return false;
    // The shift is added to the position the sprite has after the item was created, so whatever
    // placement the item gave it is kept. From (0, 0) it moves to (4, -4): right and down, as y
    // points upwards.
    selected->setPosition(selected->getPosition() + eng::Vec2(4, -4));  // looks pressed
    addChild(m_button);
    return true;
}

// The sender is ignored, as the menu has just this one button; the work is left to
// qz_show_privacypolicy.
void QZMenuAndroidPrivacyPolicy::OnPrivacyPolicy(eng::Ref*)
{
    qz_show_privacypolicy();
}
