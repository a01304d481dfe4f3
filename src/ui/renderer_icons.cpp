// PLACEHOLDER — this file is replaced by the icon set. Until then drawIcon keeps the
// rules every drawing call keeps and draws nothing.
#include "ui/renderer.h"

void Renderer::drawIcon(IconId type, const Rect& r, Color c, float strokeWidth) {
    (void)strokeWidth;
    if (!renderTarget || r.w <= 0.5f || r.h <= 0.5f || c.a <= 0) return;
    if (type < 0 || type >= kIconCount) return;
}
