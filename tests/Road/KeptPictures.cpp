// The road's cases start the game's own data file again and again in one process: each of its pictures is decoded at
// the first start and handed out again to the later ones (only a blob of the very same bytes gets the kept pixels).
#include "Texture/Texture_Blob.h"

namespace
{

const bool g_roadPicturesKept = (FioqImage_KeepDecoded(true), true);

} // namespace
