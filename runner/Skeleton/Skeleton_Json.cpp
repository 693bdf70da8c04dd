// The JSON skeleton reader: bones, slots, skins with their attachments, events and animations.
#include "Skeleton/Skeleton_Kit.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>

namespace Kit
{

namespace
{

// Carries a message from anywhere in the reader to the single catch in SkeletonData_Read, which
// turns it into the error text and a null result.
struct Refusal
{
    std::string text;
};

// Does not return, so code after a failed check can rely on the checked value.
[[noreturn]] void Refuse(const std::string& text)
{
    throw Refusal{text};
}

// The result is borrowed from the parsed tree and stays valid until the root is put. A key holding
// JSON null also gives a null pointer, so to callers it looks the same as an absent key.
json_object* Member(json_object* object, const char* key)
{
    json_object* out = nullptr;
    return json_object_object_get_ex(object, key, &out) ? out : nullptr;
}

bool IsNumber(json_object* v)
{
    return json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int);
}

// Absent or null gives the fallback, while a value of the wrong type is refused rather than
// replaced.
float Num(json_object* object, const char* key, float fallback, const std::string& where)
{
    json_object* v = Member(object, key);
    if (!v || json_object_is_type(v, json_type_null)) return fallback;
    if (!IsNumber(v)) Refuse(where + ": \"" + key + "\" is not a number");
    const double d = json_object_get_double(v);
    // The bound of 1e30 lies well inside the range of a float, so the cast below cannot turn a
    // finite number into infinity.
    if (!std::isfinite(d) || std::fabs(d) > 1e30) Refuse(where + ": \"" + key + "\" is out of range");
    return float(d);
}

int32_t Int(json_object* object, const char* key, int32_t fallback, const std::string& where)
{
    const float f = Num(object, key, float(fallback), where);
    // The check comes before the cast because a float outside the range has no int32 value. The
    // upper test is strict as 2147483648 is the first value past the end. A fraction is dropped:
    // 2.9 gives 2.
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) Refuse(where + ": \"" + key + "\" is out of range");
    return int32_t(f);
}

std::string Text(json_object* object, const char* key, const std::string& fallback, const std::string& where)
{
    json_object* v = Member(object, key);
    if (!v || json_object_is_type(v, json_type_null)) return fallback;
    if (!json_object_is_type(v, json_type_string)) Refuse(where + ": \"" + key + "\" is not a text");
    // Takes the length from the JSON library instead of looking for a terminator, so a zero
    // character inside the text does not cut it short.
    return std::string(json_object_get_string(v), size_t(json_object_get_string_len(v)));
}

// Null means the section is not there, which callers treat as empty; a section of another type is
// refused. Object below follows the same rule.
json_object* Array(json_object* object, const char* key, const std::string& where)
{
    json_object* v = Member(object, key);
    if (!v || json_object_is_type(v, json_type_null)) return nullptr;
    if (!json_object_is_type(v, json_type_array)) Refuse(where + ": \"" + key + "\" is not an array");
    return v;
}

json_object* Object(json_object* object, const char* key, const std::string& where)
{
    json_object* v = Member(object, key);
    if (!v || json_object_is_type(v, json_type_null)) return nullptr;
    if (!json_object_is_type(v, json_type_object)) Refuse(where + ": \"" + key + "\" is not an object");
    return v;
}

json_object* Element(json_object* array, size_t i, json_type type, const std::string& where)
{
    json_object* v = json_object_array_get_idx(array, i);
    // A JSON null in the array arrives as a null pointer, which does not match the types asked for
    // and is refused too.
    if (!json_object_is_type(v, type)) Refuse(where + ": element " + std::to_string(i) + " has the wrong type");
    return v;
}

// An absent array gives an empty vector, so callers judge by its size.
std::vector<float> Floats(json_object* object, const char* key, const std::string& where)
{
    std::vector<float> out;
    json_object* a = Array(object, key, where);
    if (!a) return out;
    const size_t n = json_object_array_length(a);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        json_object* v = json_object_array_get_idx(a, i);
        if (!IsNumber(v)) Refuse(where + ": \"" + key + "\" holds a value that is not a number");
        const double d = json_object_get_double(v);
        if (!std::isfinite(d) || std::fabs(d) > 1e30) Refuse(where + ": \"" + key + "\" holds a number out of range");
        out.push_back(float(d));
    }
    return out;
}

// "rrggbbaa" (or "rrggbb" when alpha is false) into channels 0..1.
void Colour(json_object* object, const char* key, float* out, bool alpha, const std::string& where)
{
    json_object* v = Member(object, key);
    // Leaves the output as it was when the colour is absent, so callers set their defaults
    // beforehand.
    if (!v) return;
    const std::string text = Text(object, key, "", where);
    const size_t digits = alpha ? 8 : 6;
    if (text.size() != digits) Refuse(where + ": colour \"" + text + "\" is malformed");
    for (size_t i = 0; i < digits / 2; ++i)
    {
        int value = 0;
        for (size_t k = 0; k < 2; ++k)
        {
            const char c = text[i * 2 + k];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) Refuse(where + ": colour \"" + text + "\" is malformed");
            // Two hex digits make one channel: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about
            // 0.502. Without alpha three channels are written and the fourth is not touched.
            value = value * 16 + d;
        }
        out[i] = float(value) / 255.0f;
    }
}

// Holds what the reading steps share: the atlas that regions are looked up in and the skeleton
// being filled. It owns neither.
struct Reader
{
    const Atlas& atlas;
    SkeletonData& data;

    Attachment* ReadAttachment(json_object* map, const std::string& name, int32_t slot, const std::string& where);
    void ReadTimelineKeys(Timeline& t, json_object* keys, int32_t values, const char* const* fields,
                          const std::string& where, std::vector<json_object*>* extra);
    void ReadAnimation(const std::string& name, json_object* map);
};

const AtlasRegion& FindRegion(const Atlas& atlas, const std::string& path, const std::string& where)
{
    const AtlasRegion* region = atlas.FindRegion(path);
    if (!region) Refuse(where + ": region \"" + path + "\" is not in the atlas");
    return *region;
}

void ReadVertices(json_object* map, Attachment& a, int32_t vertexCount, size_t boneCount, const std::string& where)
{
    std::vector<float> v = Floats(map, "vertices", where);
    // The limit keeps vertex numbers within the 16 bits that triangle indices are stored in.
    if (vertexCount < 0 || vertexCount > 65535) Refuse(where + ": vertex count out of range");
    // The form is told by the length alone: two numbers per vertex means plain x, y pairs, so 4
    // vertices with 8 numbers are plain. A different length is read as weighted.
    if (v.size() == size_t(vertexCount) * 2)
    {
        a.vertices = std::move(v);
    }
    else
    {
        // Weighted: per vertex a bone count, then bone, x, y, weight for each.
        size_t at = 0;
        for (int32_t i = 0; i < vertexCount; ++i)
        {
            if (at >= v.size()) Refuse(where + ": weighted vertices are cut short");
            // Bones and coordinates go to separate lists. The input 2, 0, 5, 0, 0.5, 3, -1, 2, 0.5
            // is one vertex on bones 0 and 3: bones gets 2, 0, 3 and vertices gets 5, 0, 0.5, -1,
            // 2, 0.5.
            const float countValue = v[at++];
            if (countValue < 0 || countValue > float(boneCount) || countValue != std::floor(countValue))
                Refuse(where + ": weighted vertex has a bad bone count");
            const int32_t count = int32_t(countValue);
            a.bones.push_back(count);
            for (int32_t k = 0; k < count; ++k)
            {
                if (at + 4 > v.size()) Refuse(where + ": weighted vertices are cut short");
                const float bone = v[at];
                // Checked while still a float, before it becomes a bone index that later code
                // would use to look up the skeleton's bones.
                if (bone < 0 || bone >= float(boneCount) || bone != std::floor(bone))
                    Refuse(where + ": weighted vertex names bone " + std::to_string(bone) + " out of range");
                a.bones.push_back(int32_t(bone));
                a.vertices.push_back(v[at + 1]);
                a.vertices.push_back(v[at + 2]);
                a.vertices.push_back(v[at + 3]);
                at += 4;
            }
        }
        // Numbers left over mean the list does not fit the vertex count, so the data is refused
        // instead of partly used.
        if (at != v.size()) Refuse(where + ": weighted vertices do not match the vertex count");
    }
    // Two floats per vertex, whether weighted or not, since the bones' shares end up in a single
    // x, y position.
    a.worldVerticesLength = vertexCount * 2;
}

// Returns a new attachment that the caller takes over, or null for a kind that is skipped. Bones
// must already be read, for the weights, and slots too, for a clipping end.
Attachment* Reader::ReadAttachment(json_object* map, const std::string& name, int32_t slot, const std::string& where)
{
    const std::string type = Text(map, "type", "region", where);
    AttachmentKind kind;
    if (type == "region")
        kind = AttachmentKind::Region;
    else if (type == "mesh")
        kind = AttachmentKind::Mesh;
    else if (type == "boundingbox")
        kind = AttachmentKind::BoundingBox;
    else if (type == "clipping")
        kind = AttachmentKind::Clipping;
    else
        return nullptr; // kinds this runtime does not draw or test
    // Held by a smart pointer until the end, because a refusal further down throws and the
    // half-filled attachment must then be freed.
    auto a = std::make_unique<Attachment>();
    a->kind = kind;
    a->name = Text(map, "name", name, where);
    // The names fall back in a chain: the path defaults to the attachment's name, which defaults
    // to its key in the skin.
    a->path = Text(map, "path", a->name, where);
    Colour(map, "color", a->color, true, where);
    const size_t boneCount = data.bones.size();
    switch (kind)
    {
    case AttachmentKind::Region:
        // Points into the atlas rather than copying from it, so the atlas has to outlive the
        // skeleton data.
        a->region = &FindRegion(atlas, a->path, where);
        a->atlas = &atlas;
        a->x = Num(map, "x", 0, where);
        a->y = Num(map, "y", 0, where);
        a->scaleX = Num(map, "scaleX", 1, where);
        a->scaleY = Num(map, "scaleY", 1, where);
        a->rotation = Num(map, "rotation", 0, where);
        a->width = Num(map, "width", 32, where);
        a->height = Num(map, "height", 32, where);
        // Runs last, once the region, placement and size are set.
        a->UpdateOffset();
        break;
    case AttachmentKind::Mesh:
    {
        a->region = &FindRegion(atlas, a->path, where);
        a->atlas = &atlas;
        a->regionUvs = Floats(map, "uvs", where);
        if (a->regionUvs.size() % 2) Refuse(where + ": odd number of uvs");
        // The uvs come first because they give the vertex count: 8 numbers are 4 vertices. That
        // count then decides how the vertices are read and bounds the triangle indices.
        const int32_t vertexCount = int32_t(a->regionUvs.size() / 2);
        ReadVertices(map, *a, vertexCount, boneCount, where);
        for (float t : Floats(map, "triangles", where))
        {
            // The range and whole-number checks come before the cast to 16 bits, which would
            // otherwise hide a bad index by wrapping or cutting it.
            if (t < 0 || t >= float(vertexCount) || t != std::floor(t))
                Refuse(where + ": triangle index " + std::to_string(t) + " out of range");
            a->triangles.push_back(uint16_t(t));
        }
        if (a->triangles.size() % 3) Refuse(where + ": triangle indices are not in threes");
        a->width = Num(map, "width", 0, where);
        a->height = Num(map, "height", 0, where);
        a->UpdateMeshUvs();
        break;
    }
    case AttachmentKind::BoundingBox:
    case AttachmentKind::Clipping:
    {
        // The fallback of -1 makes a missing count fail the check below.
        const float count = Num(map, "vertexCount", -1, where);
        // Bounded before it is made a whole number: a count past what an int holds has no integer value.
        if (!(count >= 0 && count <= 65535) || count != std::floor(count)) Refuse(where + ": bad vertex count");
        ReadVertices(map, *a, int32_t(count), boneCount, where);
        if (kind == AttachmentKind::Clipping)
        {
            const std::string end = Text(map, "end", "", where);
            if (!end.empty())
            {
                // The end slot is stored as an index, which is why slots are read before skins.
                // Without an end the field keeps its default.
                a->endSlot = data.FindSlot(end);
                if (a->endSlot < 0) Refuse(where + ": end slot \"" + end + "\" is not a slot");
            }
        }
        break;
    }
    }
    (void)slot;
    Attachment* out = a.release();
    return out;
}

void Reader::ReadTimelineKeys(Timeline& t, json_object* keys, int32_t values, const char* const* fields,
                              const std::string& where, std::vector<json_object*>* extra)
{
    // Frames are stored flat, the time followed by the values. A translate key at 0.5 with x 10
    // and y 4 becomes 0.5, 10, 4, with a stride of 3.
    t.stride = 1 + values;
    const size_t n = json_object_array_length(keys);
    for (size_t i = 0; i < n; ++i)
    {
        json_object* key = Element(keys, i, json_type_object, where);
        t.frames.push_back(Num(key, "time", 0, where));
        for (int32_t v = 0; v < values; ++v)
            t.frames.push_back(fields ? Num(key, fields[v], 0, where) : 0);
        // Hands the key objects back in order, so that callers can read what does not fit in
        // floats, such as names, colours and offsets. They are borrowed from the tree.
        if (extra) extra->push_back(key);
        // Curve codes: 0 is linear, 1 is stepped, and 2 or more is a bezier whose samples start at
        // code minus 2 in curveSamples.
        int32_t curve = 0;
        json_object* c = Member(key, "curve");
        if (c && json_object_is_type(c, json_type_string))
        {
            if (std::string(json_object_get_string(c)) != "stepped") Refuse(where + ": unknown curve");
            curve = 1;
        }
        else if (c && !json_object_is_type(c, json_type_null))
        {
            std::vector<float> b = Floats(key, "curve", where);
            if (b.size() != size_t(values) * 4) Refuse(where + ": a bezier curve needs four numbers per value");
            // The last key has no following key to curve towards, so its numbers are checked but
            // it stays linear.
            if (i + 1 < n)
            {
                json_object* next = Element(keys, i + 1, json_type_object, where);
                // The current key was just appended, so it is read from the end: with stride 3 and
                // 6 floats stored, its time is at 3 and its values at 4 and 5.
                const float t0 = t.frames[t.frames.size() - size_t(t.stride)];
                const float t1 = Num(next, "time", 0, where);
                // Taken before the samples are added, so it marks the first of them. The first
                // bezier in a timeline gets code 2.
                curve = int32_t(t.curveSamples.size()) + 2;
                for (int32_t v = 0; v < values; ++v)
                {
                    const float v0 = t.frames[t.frames.size() - size_t(values) + size_t(v)];
                    const float v1 = fields ? Num(next, fields[v], 0, where) : 0;
                    // Four numbers per value: time and value of the first control point, then of
                    // the second. They are absolute, in the same units as the keys.
                    const float* p = &b[size_t(v) * 4];
                    for (int s = 1; s <= Timeline::kBezierSamples; ++s)
                    {
                        const float u = float(s) / Timeline::kBezierSamples, w = 1 - u;
                        // The cubic is stored as time and value pairs. Its start is left out since
                        // that is the key itself, and the last sample, at u = 1, lands on the next
                        // key. Times 0, 0.25, 0.75 and 1 at u = 0.5 give 0 + 0.09375 + 0.28125 +
                        // 0.125 = 0.5.
                        t.curveSamples.push_back(w * w * w * t0 + 3 * w * w * u * p[0] + 3 * w * u * u * p[2] +
                                                 u * u * u * t1);
                        t.curveSamples.push_back(w * w * w * v0 + 3 * w * w * u * p[1] + 3 * w * u * u * p[3] +
                                                 u * u * u * v1);
                    }
                }
            }
        }
        // One code per key, so curves and frames can be walked with the same key number.
        t.curves.push_back(curve);
    }
}

// Gathers the timelines of one animation together with the list of properties they change. Bones,
// slots and events are looked up by name, so the skeleton must hold them already.
void Reader::ReadAnimation(const std::string& name, json_object* map)
{
    auto animation = std::make_unique<Animation>();
    animation->name = name;
    const std::string where = "animation \"" + name + "\"";
    std::vector<uint32_t>& props = animation->properties;

    if (json_object* bones = Object(map, "bones", where))
    {
        json_object_object_foreach(bones, boneName, timelines)
        {
            const std::string bw = where + " bone \"" + boneName + "\"";
            const int32_t bone = data.FindBone(boneName);
            if (bone < 0) Refuse(bw + ": not a bone");
            if (!json_object_is_type(timelines, json_type_object)) Refuse(bw + ": timelines are not an object");
            json_object_object_foreach(timelines, kindName, keys)
            {
                // Ties a JSON name to its timeline kind, its number of values and the properties
                // it changes. One-value kinds give the same property twice; the duplicate is
                // removed at the end.
                struct Kind
                {
                    const char* name;
                    TimelineKind kind;
                    int32_t values;
                    uint32_t p0, p1;
                };
                static const Kind kinds[] = {
                    {"rotate", TimelineKind::Rotate, 1, kPropRotate, kPropRotate},
                    {"translate", TimelineKind::Translate, 2, kPropX, kPropY},
                    {"translatex", TimelineKind::TranslateX, 1, kPropX, kPropX},
                    {"translatey", TimelineKind::TranslateY, 1, kPropY, kPropY},
                    {"scale", TimelineKind::Scale, 2, kPropScaleX, kPropScaleY},
                    {"scalex", TimelineKind::ScaleX, 1, kPropScaleX, kPropScaleX},
                    {"scaley", TimelineKind::ScaleY, 1, kPropScaleY, kPropScaleY},
                    {"shear", TimelineKind::Shear, 2, kPropShearX, kPropShearY},
                    {"shearx", TimelineKind::ShearX, 1, kPropShearX, kPropShearX},
                    {"sheary", TimelineKind::ShearY, 1, kPropShearY, kPropShearY},
                };
                const Kind* k = nullptr;
                for (const Kind& c : kinds)
                    if (std::string(kindName) == c.name) k = &c;
                if (!k) continue; // timelines of other kinds are not read
                if (!json_object_is_type(keys, json_type_array)) Refuse(bw + ": \"" + kindName + "\" is not an array");
                Timeline t;
                t.kind = k->kind;
                t.target = bone;
                static const char* const one[] = {"value"};
                static const char* const two[] = {"x", "y"};
                // Scale keys default to 1 where absent.
                const bool scale = k->kind == TimelineKind::Scale || k->kind == TimelineKind::ScaleX ||
                                   k->kind == TimelineKind::ScaleY;
                std::vector<json_object*> objects;
                // The key reader fills absent values with 0, which would collapse a scaled bone,
                // so scale keys get a second pass with 1 as the fallback. For key 2 of a "scale"
                // timeline, y sits at 2 * 3 + 1 + 1 = 8.
                ReadTimelineKeys(t, keys, k->values, k->values == 1 ? one : two, bw + " " + kindName, &objects);
                if (scale)
                    for (size_t i = 0; i < objects.size(); ++i)
                        for (int32_t v = 0; v < k->values; ++v)
                            t.frames[i * size_t(t.stride) + 1 + size_t(v)] =
                                Num(objects[i], k->values == 1 ? one[0] : two[v], 1, bw);
                // A timeline without keys is dropped before its properties are noted, so the bone
                // does not count as animated by it.
                if (!t.FrameCount()) continue;
                props.push_back(Property(k->p0, bone));
                props.push_back(Property(k->p1, bone));
                animation->timelines.push_back(std::move(t));
            }
        }
    }

    if (json_object* slots = Object(map, "slots", where))
    {
        json_object_object_foreach(slots, slotName, timelines)
        {
            const std::string sw = where + " slot \"" + slotName + "\"";
            const int32_t slot = data.FindSlot(slotName);
            if (slot < 0) Refuse(sw + ": not a slot");
            if (!json_object_is_type(timelines, json_type_object)) Refuse(sw + ": timelines are not an object");
            json_object_object_foreach(timelines, kindName, keys)
            {
                const std::string kind = kindName;
                const std::string kw = sw + " " + kind;
                if (!json_object_is_type(keys, json_type_array)) Refuse(kw + ": not an array");
                Timeline t;
                t.target = slot;
                std::vector<json_object*> objects;
                if (kind == "attachment")
                {
                    t.kind = TimelineKind::Attachment;
                    ReadTimelineKeys(t, keys, 0, nullptr, kw, &objects);
                    // Names cannot be blended, so the keys are made stepped whatever curve they
                    // give. With no values the stride is 1 and the frames hold times alone.
                    std::fill(t.curves.begin(), t.curves.end(), 1);
                    for (json_object* key : objects)
                        t.names.push_back(Text(key, "name", "", kw));
                    props.push_back(Property(kPropAttachment, slot));
                }
                else if (kind == "alpha")
                {
                    t.kind = TimelineKind::Alpha;
                    static const char* const one[] = {"value"};
                    ReadTimelineKeys(t, keys, 1, one, kw, nullptr);
                    props.push_back(Property(kPropAlpha, slot));
                }
                else if (kind == "rgba" || kind == "rgb" || kind == "rgba2" || kind == "rgb2")
                {
                    const bool two = kind.back() == '2';
                    // Compares the first four characters, so "rgba" and "rgba2" carry alpha while
                    // "rgb" and "rgb2" do not.
                    const bool alpha = kind.compare(0, 4, "rgba") == 0;
                    t.kind = two ? (alpha ? TimelineKind::Rgba2 : TimelineKind::Rgb2)
                                 : (alpha ? TimelineKind::Rgba : TimelineKind::Rgb);
                    // Values: light r, g, b, a, then dark r, g, b for the two-colour kinds.
                    const int32_t values = two ? 7 : 4;
                    // This pass collects the times, the stepped flags and the key objects; the
                    // channels cannot be read as numbers because they are hex texts.
                    ReadTimelineKeys(t, keys, 0, nullptr, kw, &objects);
                    // The colours are texts: rebuild the frames with their channels and re-read bezier curves.
                    Timeline built;
                    built.kind = t.kind;
                    built.target = slot;
                    built.stride = 1 + values;
                    for (size_t i = 0; i < objects.size(); ++i)
                    {
                        // Defaults for absent colours: opaque white for the light one, black for
                        // the dark one. For the kinds without alpha, the light alpha stays 1 and
                        // is stored like that.
                        float light[4] = {1, 1, 1, 1}, dark[4] = {0, 0, 0, 1};
                        Colour(objects[i], two ? "light" : "color", light, alpha, kw);
                        if (two) Colour(objects[i], "dark", dark, false, kw);
                        built.frames.push_back(t.frames[i]);
                        for (int32_t v = 0; v < 4; ++v)
                            built.frames.push_back(light[v]);
                        if (two)
                            for (int32_t v = 0; v < 3; ++v)
                                built.frames.push_back(dark[v]);
                        // Colour keys are linear or stepped here; bezier colour curves read as linear.
                        built.curves.push_back(t.curves[i] == 1 ? 1 : 0);
                    }
                    t = std::move(built);
                    // Colour and alpha are noted as separate properties, so an "rgb" timeline does
                    // not claim the slot's alpha.
                    props.push_back(Property(kPropRgb, slot));
                    if (alpha) props.push_back(Property(kPropAlpha, slot));
                    if (two) props.push_back(Property(kPropDark, slot));
                }
                else
                {
                    continue;
                }
                if (t.FrameCount()) animation->timelines.push_back(std::move(t));
            }
        }
    }

    if (json_object* keys = Array(map, "events", where))
    {
        Timeline t;
        t.kind = TimelineKind::Event;
        std::vector<json_object*> objects;
        ReadTimelineKeys(t, keys, 0, nullptr, where + " events", &objects);
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const std::string eventName = Text(objects[i], "name", "", where + " events");
            // A pointer into the skeleton's event list. The events are held by unique_ptr, so it
            // stays valid if the list grows.
            const EventData* ed = nullptr;
            for (const auto& e : data.events)
                if (e->name == eventName) ed = e.get();
            if (!ed) Refuse(where + ": event \"" + eventName + "\" is not an event");
            Event e;
            e.data = ed;
            // The stride is 1 here, so the key number is also the index of its time.
            e.time = t.frames[i];
            // Values the key leaves out come from the event's definition. hasString records
            // whether the key gave a text of its own, which the animation listener asks for.
            e.intValue = Int(objects[i], "int", ed->intValue, where);
            e.floatValue = Num(objects[i], "float", ed->floatValue, where);
            e.hasString = Member(objects[i], "string") != nullptr;
            e.stringValue = Text(objects[i], "string", ed->stringValue, where);
            t.events.push_back(std::move(e));
        }
        if (t.FrameCount())
        {
            // Events belong to the whole skeleton rather than to a bone or slot, so the index is
            // 0. The draw order below does the same.
            props.push_back(Property(kPropEvent, 0));
            animation->timelines.push_back(std::move(t));
        }
    }

    if (json_object* keys = Array(map, "drawOrder", where))
    {
        Timeline t;
        t.kind = TimelineKind::DrawOrder;
        std::vector<json_object*> objects;
        ReadTimelineKeys(t, keys, 0, nullptr, where + " drawOrder", &objects);
        std::fill(t.curves.begin(), t.curves.end(), 1);
        const int32_t slotCount = int32_t(data.slots.size());
        for (json_object* key : objects)
        {
            // Stays empty when the key has no offsets, but is still stored, so that orders and
            // frames keep the same count.
            std::vector<int32_t> order;
            if (json_object* offsets = Array(key, "offsets", where + " drawOrder"))
            {
                // Builds the list of slots by drawing position, with -1 marking a free place. With
                // four slots and slot 1 moved by 2, slot 1 takes position 3, the others fill the
                // rest in order, and the result is 0, 2, 3, 1.
                order.assign(size_t(slotCount), -1);
                std::vector<int32_t> unchanged;
                int32_t original = 0;
                const size_t n = json_object_array_length(offsets);
                for (size_t i = 0; i < n; ++i)
                {
                    json_object* o = Element(offsets, i, json_type_object, where + " drawOrder");
                    const std::string slotName = Text(o, "slot", "", where + " drawOrder");
                    const int32_t slot = data.FindSlot(slotName);
                    if (slot < 0) Refuse(where + " drawOrder: \"" + slotName + "\" is not a slot");
                    // The counter only moves up, so the offsets must come in rising slot order. A
                    // slot named twice is refused here too, as the counter has already passed it.
                    if (slot < original) Refuse(where + " drawOrder: offsets are not in slot order");
                    const float offset = Num(o, "offset", 0, where + " drawOrder");
                    while (original != slot)
                        unchanged.push_back(original++);
                    const float to = float(original) + offset;
                    // The range tests stand before the lookup so that it stays inside the list.
                    // The last test refuses two slots sent to the same position.
                    if (to < 0 || to >= float(slotCount) || offset != std::floor(offset) || order[size_t(to)] != -1)
                        Refuse(where + " drawOrder: offset of \"" + slotName + "\" out of range");
                    order[size_t(to)] = original++;
                }
                while (original < slotCount)
                    unchanged.push_back(original++);
                // Filling from the top and taking from the back keeps the unmoved slots in their
                // original order. Placed and unmoved slots add up to the slot count, so the list
                // does not run out.
                for (int32_t i = slotCount - 1; i >= 0; --i)
                    if (order[size_t(i)] == -1)
                    {
                        order[size_t(i)] = unchanged.back();
                        unchanged.pop_back();
                    }
            }
            t.orders.push_back(std::move(order));
        }
        if (t.FrameCount())
        {
            props.push_back(Property(kPropDrawOrder, 0));
            animation->timelines.push_back(std::move(t));
        }
    }

    for (const Timeline& t : animation->timelines)
        if (t.FrameCount())
            animation->duration = std::max(animation->duration, t.frames[t.frames.size() - size_t(t.stride)]);
    // Sorting brings equal properties together, which unique needs to remove the repeats.
    std::sort(props.begin(), props.end());
    props.erase(std::unique(props.begin(), props.end()), props.end());
    data.animations.push_back(std::move(animation));
}

} // namespace

// Returns the finished skeleton, or null with the reason in error. Attachments keep pointers into
// the atlas, so it must live at least as long as the result.
std::unique_ptr<SkeletonData> SkeletonData_Read(const char* text, size_t length, const Atlas& atlas, std::string& error)
{
    // The parser takes the length as an int, so a longer text is turned away before the cast.
    if (length > size_t(INT32_MAX))
    {
        error = "skeleton text too long";
        return nullptr;
    }
    // Limits nesting to 64 levels; deeper text fails to parse.
    json_tokener* tokener = json_tokener_new_ex(64);
    if (!tokener)
    {
        error = "out of memory";
        return nullptr;
    }
    json_object* root = json_tokener_parse_ex(tokener, text, int(length));
    const json_tokener_error parseError = json_tokener_get_error(tokener);
    if (!root)
    {
        // The parser's "continue" state means it still waits for input, which for a text handed
        // over whole means it was cut short.
        error = std::string("skeleton text does not read: ") +
                (parseError == json_tokener_continue ? "it ends early" : json_tokener_error_desc(parseError));
        json_tokener_free(tokener);
        return nullptr;
    }
    json_tokener_free(tokener);
    auto data = std::make_unique<SkeletonData>();
    try
    {
        // The sections are read in order of need: slots name bones, skins name slots and use the
        // bone count, and animations name bones, slots and events. Moving one forward would make
        // valid names fail.
        if (!json_object_is_type(root, json_type_object)) Refuse("skeleton text is not an object");
        Reader reader{atlas, *data};
        if (json_object* bones = Array(root, "bones", "skeleton"))
        {
            const size_t n = json_object_array_length(bones);
            for (size_t i = 0; i < n; ++i)
            {
                json_object* b = Element(bones, i, json_type_object, "bones");
                BoneData bd;
                bd.index = int32_t(i);
                bd.name = Text(b, "name", "", "bones");
                const std::string where = "bone \"" + bd.name + "\"";
                if (bd.name.empty()) Refuse("bone " + std::to_string(i) + " has no name");
                // Looked up before this bone is added, so a match means an earlier bone. Names
                // must be unique because later sections refer to bones by name.
                if (data->FindBone(bd.name) >= 0) Refuse(where + " is defined twice");
                const std::string parent = Text(b, "parent", "", where);
                if (!parent.empty())
                {
                    // A parent has to come earlier in the list. This rules out cycles and lets one
                    // forward pass work out the bones, parents first.
                    bd.parent = data->FindBone(parent);
                    if (bd.parent < 0) Refuse(where + ": parent \"" + parent + "\" is not a bone defined before it");
                }
                else if (i > 0)
                {
                    // Leaves the first bone as the single root, the one Pose turns by the
                    // instance's angle.
                    Refuse(where + ": only the first bone may be without a parent");
                }
                bd.length = Num(b, "length", 0, where);
                bd.x = Num(b, "x", 0, where);
                bd.y = Num(b, "y", 0, where);
                bd.rotation = Num(b, "rotation", 0, where);
                bd.scaleX = Num(b, "scaleX", 1, where);
                bd.scaleY = Num(b, "scaleY", 1, where);
                bd.shearX = Num(b, "shearX", 0, where);
                bd.shearY = Num(b, "shearY", 0, where);
                const std::string mode = Text(b, "transform", "normal", where);
                if (mode == "normal")
                    bd.transform = TransformMode::Normal;
                else if (mode == "onlyTranslation")
                    bd.transform = TransformMode::OnlyTranslation;
                else if (mode == "noRotationOrReflection")
                    bd.transform = TransformMode::NoRotationOrReflection;
                else if (mode == "noScale")
                    bd.transform = TransformMode::NoScale;
                else if (mode == "noScaleOrReflection")
                    bd.transform = TransformMode::NoScaleOrReflection;
                else
                    Refuse(where + ": unknown transform \"" + mode + "\"");
                data->bones.push_back(std::move(bd));
            }
        }
        // Pose and CopyFrom use bone 0 without testing for it, so a skeleton without bones must
        // not get through.
        if (data->bones.empty()) Refuse("the skeleton has no bones");
        if (json_object* slots = Array(root, "slots", "skeleton"))
        {
            const size_t n = json_object_array_length(slots);
            for (size_t i = 0; i < n; ++i)
            {
                json_object* s = Element(slots, i, json_type_object, "slots");
                SlotData sd;
                sd.index = int32_t(i);
                sd.name = Text(s, "name", "", "slots");
                const std::string where = "slot \"" + sd.name + "\"";
                if (sd.name.empty()) Refuse("slot " + std::to_string(i) + " has no name");
                if (data->FindSlot(sd.name) >= 0) Refuse(where + " is defined twice");
                const std::string bone = Text(s, "bone", "", where);
                sd.bone = data->FindBone(bone);
                // A slot without a bone is refused here as well, since no bone has an empty name.
                if (sd.bone < 0) Refuse(where + ": bone \"" + bone + "\" is not a bone");
                Colour(s, "color", sd.color, true, where);
                // The flag is kept apart from the colour, so a slot with a black dark colour
                // differs from one that has none.
                if (Member(s, "dark"))
                {
                    sd.hasDark = true;
                    Colour(s, "dark", sd.dark, false, where);
                }
                // Kept as a name, since the skins that hold the attachments are read later.
                sd.attachment = Text(s, "attachment", "", where);
                const std::string blend = Text(s, "blend", "normal", where);
                if (blend == "normal")
                    sd.blend = BlendMode::Normal;
                else if (blend == "additive")
                    sd.blend = BlendMode::Additive;
                else if (blend == "multiply")
                    sd.blend = BlendMode::Multiply;
                else if (blend == "screen")
                    sd.blend = BlendMode::Screen;
                else
                    Refuse(where + ": unknown blend \"" + blend + "\"");
                data->slots.push_back(std::move(sd));
            }
        }
        if (json_object* skins = Array(root, "skins", "skeleton"))
        {
            const size_t n = json_object_array_length(skins);
            for (size_t i = 0; i < n; ++i)
            {
                json_object* s = Element(skins, i, json_type_object, "skins");
                const std::string name = Text(s, "name", "", "skins");
                const std::string where = "skin \"" + name + "\"";
                if (name.empty()) Refuse("skin " + std::to_string(i) + " has no name");
                if (data->FindSkin(name)) Refuse(where + " is defined twice");
                // The skin joins the skeleton before it is filled, so a refusal halfway frees it
                // with the rest. The reference stays good because the list holds pointers.
                data->skins.push_back(std::make_unique<Skin>(name));
                Skin& skin = *data->skins.back();
                if (json_object* slots = Object(s, "attachments", where))
                {
                    json_object_object_foreach(slots, slotName, attachments)
                    {
                        const int32_t slot = data->FindSlot(slotName);
                        const std::string sw = where + " slot \"" + slotName + "\"";
                        if (slot < 0) Refuse(sw + ": not a slot");
                        if (!json_object_is_type(attachments, json_type_object)) Refuse(sw + ": not an object");
                        json_object_object_foreach(attachments, attachmentName, map)
                        {
                            const std::string aw = sw + " attachment \"" + attachmentName + "\"";
                            if (!json_object_is_type(map, json_type_object)) Refuse(aw + ": not an object");
                            Attachment* a = reader.ReadAttachment(map, attachmentName, slot, aw);
                            // Filed under its key in the skin, which can differ from the
                            // attachment's own name. Kinds that are not supported came back null
                            // and are left out.
                            if (a) skin.Set(slot, attachmentName, a);
                        }
                    }
                }
                // The skin an instance falls back to when no name is given. Without one of this
                // name the pointer keeps its default.
                if (name == "default") data->defaultSkin = &skin;
            }
        }
        if (json_object* events = Object(root, "events", "skeleton"))
        {
            json_object_object_foreach(events, eventName, map)
            {
                const std::string where = std::string("event \"") + eventName + "\"";
                if (!json_object_is_type(map, json_type_object)) Refuse(where + ": not an object");
                auto e = std::make_unique<EventData>();
                e->name = eventName;
                // These become the fallbacks for animation keys that do not give their own values.
                e->intValue = Int(map, "int", 0, where);
                e->floatValue = Num(map, "float", 0, where);
                e->stringValue = Text(map, "string", "", where);
                data->events.push_back(std::move(e));
            }
        }
        if (json_object* animations = Object(root, "animations", "skeleton"))
        {
            json_object_object_foreach(animations, animationName, map)
            {
                if (!json_object_is_type(map, json_type_object))
                    Refuse(std::string("animation \"") + animationName + "\": not an object");
                reader.ReadAnimation(animationName, map);
            }
        }
    }
    catch (Refusal& r)
    {
        // The message is moved out, the JSON tree is released, and the half-built skeleton is
        // freed with its smart pointer on return.
        error = std::move(r.text);
        json_object_put(root);
        return nullptr;
    }
    // Can go now: names and numbers were copied into the skeleton, and nothing there points into
    // the JSON tree.
    json_object_put(root);
    return data;
}

} // namespace Kit
