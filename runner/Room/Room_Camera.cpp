// Cameras: matrices, following, script values and their collectable stand-in; the camera manager's table.
#include "Room/Room_Camera.h"

#include "Value/Value_Error.h"
#include "Collector/Object_Method.h"
#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Collector/Object_Kinds.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Room/Room_Matrix.h"
#include "VM/VM_EventContext.h"
#include "Script/Script_Main.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns camera rectangles into matrices, moves them after a target and keeps the cameras in a
// table indexed by id. BuildMatrices derives a view and a projection from rectangle and angle, and
// storing either one refreshes their product and the inverses. UpdateFollow runs the update script
// or else the built-in following, and rebuilds the matrices as needed. The manager hands out slots
// and shortens lookups with the last slot found and the room's quick slots. RoomStart makes the
// instance that scripts given by index run on, so it comes before them.
CCameraManager g_CameraManager;
int32_t RoomCameraId = -1;

namespace
{

// Degrees to radians as the cameras have always computed it, in single precision.
constexpr float kDegToRad = 0.017453292f;

bool IsMethod(const RValue& v)
{
    return v.Is(ValueKind::Object) && v.pObj && v.pObj->IsCallable();
}

// The collectable object that keeps a camera's script values alive while they hold methods.
class Camera_GCProxy : public QoObjectBase
{
  public:
    explicit Camera_GCProxy(CCamera* camera) : m_camera(camera)
    {
        m_kind = ObjectKind::Container;
        Object_Register(this);
        GC_AddToCurrentContainer(this);
    }
    ~Camera_GCProxy() override
    {
        if (m_camera && m_camera->proxy == this) m_camera->proxy = nullptr;
    }
    bool Mark(uint32_t* bitmap, uint32_t bits) override
    {
        if (!QoObjectBase::Mark(bitmap, bits)) return false;
        if (m_camera)
        {
            GC_MarkValue(&m_camera->beginScript, this);
            GC_MarkValue(&m_camera->endScript, this);
            GC_MarkValue(&m_camera->updateScript, this);
        }
        return true;
    }
    void Detach()
    {
        // Called from the camera's destructor: with the pointer cleared, a later Mark or
        // destruction no longer reaches the freed camera. The object itself is not deleted here.
        m_camera = nullptr;
        GC_RemoveFromCurrentContainer(this);
    }

  private:
    CCamera* m_camera;
};

void Copy16(float* out, const float* in)
{
    std::memcpy(out, in, 16 * sizeof(float));
}

// The stored inverse: the matrix itself when it has none.
bool StoreInverse(float* inverse, const float* m)
{
    Copy16(inverse, m);
    return Matrix_Invert(inverse);
}

} // namespace

bool Script_CheckReference(const RValue& value, const char* name)
{
    if (value.IsPlainNumber() || IsMethod(value)) return true;
    Error_Report("%s :: invalid script reference", name);
    return false;
}

CCamera::CCamera() : beginScript(-1.0), endScript(-1.0), updateScript(-1.0)
{
    Matrix_Identity(projection);
    Matrix_Identity(view);
    Matrix_Identity(viewProjection);
    Matrix_Identity(inverseProjection);
    Matrix_Identity(inverseView);
    Matrix_Identity(inverseViewProjection);
}

CCamera::~CCamera()
{
    if (proxy) static_cast<Camera_GCProxy*>(proxy)->Detach();
    proxy = nullptr;
    beginScript.Free();
    endScript.Free();
    updateScript.Free();
}

void CCamera::RefreshProducts()
{
    Matrix_Multiply(viewProjection, view, projection);
    // 2D means that the projection neither mixes the axes nor divides by depth, and that x and y
    // add nothing to the view's depth. Entries (0,1) and (1,0) of the view are not tested, so a
    // camera turned by its angle still counts as 2D.
    is2D = projection[MatrixAt(0, 1)] == 0 && projection[MatrixAt(0, 2)] == 0 && projection[MatrixAt(1, 0)] == 0 &&
           projection[MatrixAt(1, 2)] == 0 && projection[MatrixAt(2, 0)] == 0 && projection[MatrixAt(2, 1)] == 0 &&
           projection[MatrixAt(2, 3)] == 0 && view[MatrixAt(0, 2)] == 0 && view[MatrixAt(1, 2)] == 0;
}

bool CCamera::SetProjectionMatrix(const float* m)
{
    Copy16(projection, m);
    StoreInverse(inverseProjection, projection);
    // The product has to be refreshed before the next line, which inverts it.
    RefreshProducts();
    return StoreInverse(inverseViewProjection, viewProjection);
}

bool CCamera::SetViewMatrix(const float* m)
{
    Copy16(view, m);
    StoreInverse(inverseView, view);
    RefreshProducts();
    return StoreInverse(inverseViewProjection, viewProjection);
}

void CCamera::Build2D(float cx, float cy)
{
    // The up vector carries the angle: 0 gives (0, 1, 0), and 90 gives about (-1, 0, 0). With the
    // eye at depth -16000 and a range of 0 to 32000, depths from -16000 to 16000 are in view.
    const float a = -angle * kDegToRad;
    const float eye[3] = {cx, cy, -16000.0f}, at[3] = {cx, cy, 0.0f}, up[3] = {std::sin(a), std::cos(a), 0.0f};
    float v[16], p[16];
    Matrix_BuildLookAt(v, eye, at, up);
    Matrix_BuildOrtho(p, viewWidth, viewHeight, 0.0f, 32000.0f);
    SetViewMatrix(v);
    SetProjectionMatrix(p);
    dirty = false;
}

void CCamera::BuildPerspective(float cx, float cy)
{
    const float a = -angle * kDegToRad;
    // The eye stands viewWidth away and the projection is 1 wide at distance 1, so the plane at
    // depth 0 shows just the rectangle. For 640 x 480, h is -0.75, which at distance 640 spans
    // 480.
    const float eye[3] = {cx, cy, -viewWidth}, at[3] = {cx, cy, 0.0f}, up[3] = {std::sin(a), std::cos(a), 0.0f};
    float v[16], p[16];
    Matrix_BuildLookAt(v, eye, at, up);
    // A view without width has no aspect: the projection falls back to the identity, as for a zero height, rather
    // than fill the matrices with infinities.
    const float h = viewWidth != 0.0f ? -viewHeight / viewWidth : 0.0f;
    Matrix_BuildPerspective(p, 1.0f, h, 1.0f, 32000.0f);
    SetViewMatrix(v);
    SetProjectionMatrix(p);
    dirty = false;
}

void CCamera::Rebuild(float cx, float cy)
{
    // A non-zero (2,3) entry marks a perspective projection. The current matrix thus decides the
    // kind, but its other entries are replaced, including those of a matrix set by script.
    if (projection[MatrixAt(2, 3)] == 0.0f)
        Build2D(cx, cy);
    else
        BuildPerspective(cx, cy);
}

void CCamera::BuildMatrices()
{
    Rebuild(viewX + viewWidth * 0.5f, viewY + viewHeight * 0.5f);
}

void CCamera::GetRendererProjection(float* out) const
{
    // Negates the second column in the copy handed out; the stored projection keeps its sign.
    static const float flipY[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix_Multiply(out, projection, flipY);
}

void CCamera::UpdateFollow()
{
    // A script that ran replaces the following altogether; the rebuild catches rectangle changes
    // it marked dirty.
    if (RunScript(updateScript))
    {
        if (dirty) BuildMatrices();
        return;
    }
    float ix = 0.0f, iy = 0.0f;
    if (target >= 0 && Instance_FindFollowTarget(target, ix, iy))
    {
        const float hw = viewWidth * 0.5f, hh = viewHeight * 0.5f;
        const float tx = std::floor(ix), ty = std::floor(iy);
        // One axis: centre when the borders meet, else move only as far as keeps the target inside the borders.
        auto follow = [](float t, float pos, float size, float half, float border)
        {
            // With view 0 to 640 and border 100, a target at 900 gives 900 + 100 - 640 = 360,
            // while one at 300 leaves the view at 0. With border 320 or more the borders meet and
            // the target is centred.
            if (size <= 2.0f * border) return t - half;
            if (t - border < pos) return t - border;
            if (t + border > pos + size) return t + border - size;
            return pos;
        };
        float nx = follow(tx, viewX, viewWidth, hw, borderX);
        float ny = follow(ty, viewY, viewHeight, hh, borderY);
        nx = std::max(0.0f, nx);
        ny = std::max(0.0f, ny);
        if (Room_Current)
        {
            // Applied after the floor of 0, so it wins when the view is larger than the room: 640
            // in a room of 500 gives -140.
            if (nx + viewWidth > float(Room_Current->width)) nx = float(Room_Current->width) - viewWidth;
            if (ny + viewHeight > float(Room_Current->height)) ny = float(Room_Current->height) - viewHeight;
        }
        auto limit = [](float n, float pos, float speed)
        {
            // Limits the step from the old position after the room limits: from 0 towards 360 at
            // speed 5 the view moves to 5. Speed 0 holds it still.
            if (speed < 0.0f) return n;
            if (n - pos > speed) return pos + speed;
            if (pos - n > speed) return pos - speed;
            return n;
        };
        nx = limit(nx, viewX, speedX);
        ny = limit(ny, viewY, speedY);
        viewX = nx;
        viewY = ny;
        // The new position is stored unconditionally, so the matrices are rebuilt without looking
        // at the dirty mark, which this clears.
        Rebuild(nx + hw, ny + hh);
    }
    if (dirty) BuildMatrices();
}

bool CCamera::RunScript(const RValue& script)
{
    // event_object is the camera's id while its script runs.
    const int32_t saved = g_CurrentEvent.object;
    // The old value is put back at the end, so a script run inside another event leaves that
    // event's object intact.
    g_CurrentEvent.object = id;
    CInstance* self = g_CameraManager.GetScriptInstance();
    bool ran = true;
    if (IsMethod(script))
    {
        RValue result;
        Method_CallValue(self, &result, script, 0, nullptr);
        result.Free();
    }
    else
    {
        const int32_t index = script.ToInt32();
        // Only -1 reports that nothing ran. Another index without a script instance is skipped yet
        // still returns true, so UpdateFollow does not fall back to following.
        if (index == -1)
            ran = false;
        else if (self)
        {
            RValue result;
            Script_Execute(index, self, self, 0, &result, nullptr);
            result.Free();
        }
    }
    g_CurrentEvent.object = saved;
    return ran;
}

bool CCamera::HasBeginScript() const
{
    return IsMethod(beginScript) || beginScript.ToInt32() != -1;
}

void CCamera::SetScript(RValue& slot, const RValue& script, const char* builtinName)
{
    Script_CheckReference(script, builtinName);
    // Made on the first method value and kept afterwards, so cameras with numeric scripts alone
    // need no collectable object.
    if (IsMethod(script) && !proxy) proxy = new Camera_GCProxy(this);
    if (proxy) GC_PushCurrentOwner(proxy);
    // The old value is released and the slot emptied before the assignment, so script must not
    // refer to the slot itself.
    slot.Free();
    slot.kind = KindWord(ValueKind::Undefined);
    slot.v64 = 0;
    slot = script;
    if (proxy) GC_PopCurrentOwner();
}

void CCamera::SetBeginScript(const RValue& script)
{
    SetScript(beginScript, script, "camera_set_begin_script");
}

void CCamera::SetEndScript(const RValue& script)
{
    SetScript(endScript, script, "camera_set_end_script");
}

void CCamera::SetUpdateScript(const RValue& script)
{
    SetScript(updateScript, script, "camera_set_update_script");
}

void CCamera::CopyViewFrom(const CCamera& other)
{
    // The id, scripts, target, borders and speeds of this camera stay as they are.
    Copy16(projection, other.projection);
    Copy16(view, other.view);
    Copy16(viewProjection, other.viewProjection);
    Copy16(inverseProjection, other.inverseProjection);
    Copy16(inverseView, other.inverseView);
    Copy16(inverseViewProjection, other.inverseViewProjection);
    viewX = other.viewX;
    viewY = other.viewY;
    viewWidth = other.viewWidth;
    viewHeight = other.viewHeight;
    angle = other.angle;
}

void CCamera::GetProjection(float* out) const
{
    Copy16(out, projection);
}

void CCamera::GetViewMatrix(float* out) const
{
    Copy16(out, view);
}

void CCamera::GetViewProjection(float* out) const
{
    Copy16(out, viewProjection);
}

void CCamera::GetInverseViewProjection(float* out) const
{
    Copy16(out, inverseViewProjection);
}

// Starts with one empty slot, which gives the doubling in Place something to double.
CCameraManager::CCameraManager() : m_cameras(1, nullptr) {}

CCameraManager::~CCameraManager()
{
    Clear();
}

int32_t CCameraManager::Place(CCamera* camera)
{
    const int32_t capacity = GetCapacity();
    int32_t slot = -1;
    for (int32_t i = std::max(m_firstFreeHint, int32_t(0)); i < capacity; ++i)
        if (!m_cameras[size_t(i)])
        {
            slot = i;
            break;
        }
    if (slot < 0)
    {
        slot = capacity;
        // A full table of 4 grows to 8 and the new camera takes slot 4. Growth moves the pointers,
        // not the cameras, so camera pointers held elsewhere stay valid.
        m_cameras.resize(size_t(std::max(capacity, int32_t(1))) * 2, nullptr);
    }
    m_cameras[size_t(slot)] = camera;
    camera->id = slot;
    m_lastIndex = slot;
    return slot;
}

CCamera* CCameraManager::CreateCamera()
{
    auto* camera = new CCamera();
    Place(camera);
    return camera;
}

bool CCameraManager::AddCamera(CCamera* camera, int32_t id)
{
    if (!camera) return false;
    if (id == -1)
    {
        Place(camera);
        return true;
    }
    if (id < 0 || id > kMaxId) return false;
    const int32_t capacity = GetCapacity();
    if (id >= capacity)
    {
        // From capacity 4, id 6 grows the table to 8 and id 20 to 36, which leaves room behind a
        // far id.
        const int32_t grown = id >= 2 * capacity ? id + 16 : 2 * capacity;
        m_cameras.resize(size_t(grown), nullptr);
    }
    // The test against camera itself keeps placing a camera again under its own id from destroying
    // it.
    if (m_cameras[size_t(id)] && m_cameras[size_t(id)] != camera) DestroyCamera(id);
    camera->id = id;
    m_cameras[size_t(id)] = camera;
    return true;
}

int32_t CCameraManager::FindIndex(int32_t id)
{
    if (id == -1) return -1;
    // The remembered slot is checked for range, occupancy and id before use, since its camera may
    // be gone or replaced.
    if (m_lastIndex >= 0 && m_lastIndex < GetCapacity() && m_cameras[size_t(m_lastIndex)] &&
        m_cameras[size_t(m_lastIndex)]->id == id)
        return m_lastIndex;
    for (int32_t i = 0; i < GetCapacity(); ++i)
        if (m_cameras[size_t(i)] && m_cameras[size_t(i)]->id == id)
        {
            m_lastIndex = i;
            return i;
        }
    return -1;
}

CCamera* CCameraManager::GetCamera(int32_t id)
{
    if (m_lastIndex >= 0 && m_lastIndex < GetCapacity() && m_cameras[size_t(m_lastIndex)] &&
        m_cameras[size_t(m_lastIndex)]->id == id)
        return m_cameras[size_t(m_lastIndex)];
    // A hit here leaves the remembered slot alone; the scan in FindIndex comes last because it may
    // walk the whole table.
    for (CCamera* c : m_quick)
        if (c && c->id == id) return c;
    if (id == -1) return nullptr;
    const int32_t i = FindIndex(id);
    return i >= 0 ? m_cameras[size_t(i)] : nullptr;
}

void CCameraManager::SetActive(int32_t id)
{
    m_active = GetCamera(id);
}

CCamera* CCameraManager::GetDefaultCamera()
{
    // Made on first request and owned by the table like other cameras, so Clear merely drops this
    // pointer.
    if (!m_default) m_default = CreateCamera();
    return m_default;
}

void CCameraManager::Release(CCamera* camera)
{
    delete camera;
}

void CCameraManager::RefreshSlots()
{
    if (!Room_Current) return;
    const int32_t room = FindIndex(RoomCameraId);
    m_quick[0] = room >= 0 ? m_cameras[size_t(room)] : nullptr;
    for (int i = 0; i < 8; ++i)
    {
        // View i goes to quick slot i + 1; a view whose id names no camera gets null.
        const int32_t slot = FindIndex(Room_Current->views[size_t(i)].cameraId);
        m_quick[i + 1] = slot >= 0 ? m_cameras[size_t(slot)] : nullptr;
    }
}

void CCameraManager::Clear()
{
    for (CCamera*& c : m_cameras)
    {
        Release(c);
        c = nullptr;
    }
    // These pointers do not own their cameras and would dangle after the loop above.
    std::fill(std::begin(m_quick), std::end(m_quick), nullptr);
    m_active = nullptr;
    m_scriptInstance = nullptr;
    m_default = nullptr;
    m_lastIndex = -1;
}

CCamera* CCameraManager::CreateCameraFromView(const CRoomView& v)
{
    CCamera* camera = CreateCamera();
    camera->viewX = v.xview;
    camera->viewY = v.yview;
    camera->viewWidth = v.wview;
    camera->viewHeight = v.hview;
    camera->speedX = float(v.hspeed);
    camera->speedY = float(v.vspeed);
    camera->borderX = float(v.hborder);
    camera->borderY = float(v.vborder);
    camera->angle = 0.0f;
    camera->target = v.followObject;
    // Centred on the rectangle: xview 100 with wview 640 gives cx = 420.
    camera->Build2D(v.xview + v.wview * 0.5f, v.yview + v.hview * 0.5f);
    return camera;
}

CCamera* CCameraManager::CloneCamera(int32_t id)
{
    CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    CCamera* camera = CreateCamera();
    camera->viewX = source->viewX;
    camera->viewY = source->viewY;
    camera->viewWidth = source->viewWidth;
    camera->viewHeight = source->viewHeight;
    camera->speedX = source->speedX;
    camera->speedY = source->speedY;
    camera->borderX = source->borderX;
    camera->borderY = source->borderY;
    camera->angle = source->angle;
    camera->target = source->target;
    camera->SetBeginScript(source->beginScript);
    camera->SetEndScript(source->endScript);
    camera->SetUpdateScript(source->updateScript);
    camera->SetViewMatrix(source->view);
    camera->SetProjectionMatrix(source->projection);
    camera->madeForRoom = true;
    camera->keepWithRoom = source->keepWithRoom;
    return camera;
}

void CCameraManager::RoomStart()
{
    // A blank instance (no Create event) of the internal object for the scripts' self.
    if (!m_scriptInstance) m_scriptInstance = new CInstance(0.0f, 0.0f, 0, Object_InternalIndex(), false);
    RefreshSlots();
}

void CCameraManager::RoomEnd()
{
    // The collector owns the script instance; the manager only forgets it.
    m_scriptInstance = nullptr;
    // The scan starts at the first-free hint, so cameras in slots below it outlive the room
    // whatever their marks say.
    for (int32_t i = std::max(m_firstFreeHint, int32_t(0)); i < GetCapacity(); ++i)
    {
        CCamera* c = m_cameras[size_t(i)];
        if (c && c->madeForRoom && !c->keepWithRoom) DestroyCamera(c->id);
    }
    // The quick slots may name cameras destroyed just now; RefreshSlots fills them again at the
    // next room start.
    std::fill(std::begin(m_quick), std::end(m_quick), nullptr);
}
