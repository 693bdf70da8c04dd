// Small hand-written skeleton and atlas texts shared by the skeleton tests.
#pragma once

#include "Skeleton/Skeleton_Kit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// One 64 x 32 page: "body" (16 x 8 at 2, 4) and "arm" (8 x 4 at 20, 2, packed turned).
inline const char* const kAtlasText = "\n"
                                      "page.png\n"
                                      "size: 64,32\n"
                                      "format: RGBA8888\n"
                                      "filter: Linear,Linear\n"
                                      "repeat: none\n"
                                      "body\n"
                                      "  rotate: false\n"
                                      "  xy: 2, 4\n"
                                      "  size: 16, 8\n"
                                      "  orig: 16, 8\n"
                                      "  offset: 0, 0\n"
                                      "  index: -1\n"
                                      "arm\n"
                                      "  rotate: true\n"
                                      "  xy: 20, 2\n"
                                      "  size: 8, 4\n"
                                      "  orig: 8, 4\n"
                                      "  offset: 0, 0\n"
                                      "  index: -1\n";

// A chain root - upper - lower (plus a bone that keeps only its parent's translation), four slots (a region, a
// weighted mesh, a bounding box, a clipping polygon), two skins, an event and three animations.
inline const char* const kSkeletonText = R"({
"skeleton": {"spine": "4.0"},
"bones": [
  {"name": "root"},
  {"name": "upper", "parent": "root", "x": 10, "y": 5, "rotation": 30, "scaleX": 1.5, "scaleY": 0.5, "shearX": 10,
   "shearY": -5, "length": 20},
  {"name": "lower", "parent": "upper", "x": 20, "rotation": -45, "scaleX": 0.8, "shearY": 15},
  {"name": "free", "parent": "upper", "x": 4, "y": 2, "rotation": 10, "transform": "onlyTranslation"}
],
"slots": [
  {"name": "body", "bone": "upper", "attachment": "body"},
  {"name": "arm", "bone": "lower", "attachment": "arm", "color": "ff8000c0", "dark": "102030", "blend": "additive"},
  {"name": "hit", "bone": "root", "attachment": "hit"},
  {"name": "clip", "bone": "root", "attachment": "clip"}
],
"skins": [
  {"name": "default", "attachments": {
    "body": {"body": {"x": 1, "y": 2, "width": 16, "height": 8, "rotation": 90}},
    "arm": {"arm": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                    "vertices": [1, 1, 0, 0, 1,  2, 1, 4, 0, 0.5, 2, 2, 0, 0.5,  1, 2, 0, 4, 1], "width": 8,
                    "height": 4}},
    "hit": {"hit": {"type": "boundingbox", "vertexCount": 4, "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}},
    "clip": {"clip": {"type": "clipping", "end": "clip", "vertexCount": 3, "vertices": [0, 0, 20, 0, 0, 20]}}
  }},
  {"name": "alt", "attachments": {
    "body": {"body": {"path": "arm", "width": 4, "height": 8}, "spare": {"path": "arm"}}
  }}
],
"events": {"step": {"int": 1, "float": 0.5, "string": "s"}},
"animations": {
  "walk": {
    "bones": {
      "upper": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}],
                "translate": [{"time": 0, "curve": "stepped"}, {"time": 0.5, "x": 10, "y": -4}],
                "scalex": [{"time": 0, "value": 2}, {"time": 1, "value": 4}],
                "shear": [{"time": 0, "x": 0, "y": 0, "curve": [0.3, 0, 0.7, 20, 0.1, 0, 0.9, 0]},
                          {"time": 1, "x": 20, "y": 0}]},
      "lower": {"translatey": [{"time": 0.5, "value": 6}, {"time": 1, "value": 8}]}
    },
    "slots": {
      "arm": {"rgba": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00000000"}],
              "attachment": [{"time": 0.5, "name": null}]},
      "body": {"rgba2": [{"time": 0, "light": "ff0000ff", "dark": "000000"},
                         {"time": 1, "light": "0000ff80", "dark": "ffffff"}],
               "alpha": [{"time": 0, "value": 1}, {"time": 1, "value": 0.5}]}
    },
    "events": [{"time": 0.25, "name": "step"}, {"time": 0.75, "name": "step", "int": 7, "string": "late"}],
    "drawOrder": [{"time": 0.5, "offsets": [{"slot": "body", "offset": 2}]}]
  },
  "run": {
    "bones": {"upper": {"rotate": [{"time": 0, "value": 40}, {"time": 2, "value": 40}]}}
  },
  "wave": {
    "bones": {"lower": {"rotate": [{"time": 0, "value": 20}]}}
  }
}
})";

// Reads one atlas and one skeleton the way the tests need them and keeps both with the message of
// whichever reader refused. The constructor does not assert anything itself: a test that expects
// success checks data and prints error, and a test of refusals checks that data is null and
// searches error.
struct KitFixture
{
    // Declared before data on purpose to keep: members are destroyed in reverse order, so the
    // skeleton data goes first and the atlas it was read against outlives it. Null when the atlas
    // text was refused.
    std::unique_ptr<Kit::Atlas> atlas;
    // Null in two cases: the skeleton text was refused, or the atlas was and the skeleton was not
    // tried at all.
    std::unique_ptr<Kit::SkeletonData> data;
    // Shared by both readers. The second one runs only after the first succeeded, so a message
    // found here belongs to the step that stopped the loading.
    std::string error;

    // Both texts have defaults, so "KitFixture f;" gives the chain skeleton on the two-region
    // page. The default arguments are temporary strings that die once the fixture is built, so
    // atlas and data must own whatever they keep from the texts.
    explicit KitFixture(const std::string& json = kSkeletonText, const std::string& atlasText = kAtlasText)
    {
        // Set before anything is posed, because the expected numbers in most tests count Y
        // upwards. A test that turns the switch on has to put it back itself for code that runs
        // without this fixture.
        Kit::Kit_SetYDown(false); // a process-wide switch that drawing leaves down
        // No page callback is given, so no textures are made and a page keeps the texture id -1.
        // That lets these tests run without a graphics device.
        atlas = Kit::Atlas_Read(atlasText.data(), atlasText.size(), "", nullptr, nullptr, error);
        // The reader gets an explicit length, so a test may append bytes after the JSON and they
        // count towards json.size(). With a null atlas there is nothing to resolve region names
        // against, hence the condition.
        if (atlas) data = Kit::SkeletonData_Read(json.data(), json.size(), *atlas, error);
    }
};
