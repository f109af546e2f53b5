#pragma once

class Bitmap;
class TiledImage;

// Fills a new tiled image of the picture's size from a 24- or 32-bit picture (its colours; a
// fourth byte is dropped) and uploads it. False, with the image empty, for a picture without
// pixels or of another depth.
bool ImageFromBitmap(const Bitmap& picture, TiledImage& image);
