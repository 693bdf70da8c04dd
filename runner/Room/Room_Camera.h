// Cameras and the camera manager: view rectangles with their matrices, following an instance, and the camera table.
#pragma once

#include "Value/RValue.h"

#include <cstdint>
#include <vector>

class CInstance;
class IBuffer;
class QoObjectBase;
struct CRoomView;

// A view rectangle with its own view and projection matrices (16 floats row by row), optional begin, end and update
// scripts, and the built-in following of an instance inside a border with a speed limit.
class CCamera
{
  public:
    CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;
    // Frees the script values and detaches the collectable stand-in.
    ~CCamera();

    // Store the matrix and its inverse (a singular matrix stands in for its own inverse), recompute view x projection
    // and its inverse, re-evaluate Is2D; true when the last inversion succeeded.
    bool SetProjectionMatrix(const float* m);
    bool SetViewMatrix(const float* m);
    // Rebuild the matrices around (cx, cy): orthographic, or perspective with the eye viewWidth in front.
    void Build2D(float cx, float cy);
    void BuildPerspective(float cx, float cy);
    // Around the rectangle's centre, perspective when the projection has one; clears the dirty mark.
    void BuildMatrices();
    // Rebuilds when dirty, then hands the matrices to the renderer (defined by the room renderer,
    // RoomRender/RoomRender_Camera.cpp).
    void Update();
    // The per-frame update: the update script, or the built-in following; then a rebuild when dirty.
    void UpdateFollow();

    // Runs a script index or method with event_object set to the camera id; false for -1 (nothing run).
    bool RunScript(const RValue& script);
    bool RunBeginScript() { return RunScript(beginScript); }
    bool HasBeginScript() const;
    bool RunEndScript() { return RunScript(endScript); }
    // Check and store a script value (numbers, int32, int64, bools and callable methods; anything else reports
    // "<built-in> :: invalid script reference" and is stored all the same).
    void SetBeginScript(const RValue& script);
    void SetEndScript(const RValue& script);
    void SetUpdateScript(const RValue& script);

    // The game-save record (Room_SaveRecords.cpp): Serialize is false when the buffer had no room; Deserialize
    // refuses (false, nothing changed) a record cut short or with an id out of range.
    bool Serialize(IBuffer* buffer) const;
    bool Deserialize(IBuffer* buffer);

    // The six matrices, the rectangle and the angle of another camera.
    void CopyViewFrom(const CCamera& other);

    int32_t GetId() const { return id; }
    float GetViewX() const { return viewX; }
    float GetViewY() const { return viewY; }
    float GetViewWidth() const { return viewWidth; }
    float GetViewHeight() const { return viewHeight; }
    float GetAngle() const { return angle; }
    bool Is2D() const { return is2D; }
    bool IsViewDirty() const { return dirty; }
    void GetProjection(float* out) const;
    void GetViewMatrix(float* out) const;
    void GetViewProjection(float* out) const;
    void GetInverseViewProjection(float* out) const;
    // The projection as the renderer receives it (and camera_get_proj_mat reports it): projection x diag(1,-1,1,1).
    void GetRendererProjection(float* out) const;
    // These store the value and leave the dirty mark as it is.
    void SetViewX(float v) { viewX = v; }
    void SetViewY(float v) { viewY = v; }
    void SetViewWidth(float v) { viewWidth = v; }
    void SetViewHeight(float v) { viewHeight = v; }
    void SetAngle(float v) { angle = v; }

    QoObjectBase* proxy = nullptr;
    float projection[16];
    float view[16];
    float viewProjection[16];
    float inverseProjection[16];
    float inverseView[16];
    float inverseViewProjection[16];
    float viewX = 0.0f, viewY = 0.0f;
    float viewWidth = 0.0f, viewHeight = 0.0f;
    float speedX = 0.0f, speedY = 0.0f; // negative: no limit
    float borderX = 0.0f, borderY = 0.0f;
    float angle = 0.0f;
    int32_t target = -1; // instance id (100000 and above) or object index; negative: none
    int32_t id = -1;
    RValue beginScript, endScript, updateScript; // number -1: none
    bool is2D = true;
    bool dirty = false;
    bool madeForRoom = false;
    bool keepWithRoom = false;

  private:
    void RefreshProducts();
    void SetScript(RValue& slot, const RValue& script, const char* builtinName);
    void Rebuild(float cx, float cy);
};

// The single owner of all cameras: ids are slots of its table.
class CCameraManager
{
  public:
    static constexpr int kQuickSlots = 9;

    CCameraManager();
    ~CCameraManager();
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    // A new camera in the first empty slot at or after the first-free hint (the table doubles when full).
    CCamera* CreateCamera();
    // Places a camera under a given id (-1: as CreateCamera), destroying a camera that held the id. False, with the
    // camera left to the caller, for null, for other negative ids and for ids beyond the largest table allowed.
    bool AddCamera(CCamera* camera, int32_t id);
    int32_t FindIndex(int32_t id);
    CCamera* GetCamera(int32_t id);
    CCamera* GetActiveCamera() const { return m_active; }
    void SetActive(int32_t id);
    CCamera* GetDefaultCamera();
    // Frees the camera; surfaces drawn through it forget it (defined by the room renderer with Update).
    void DestroyCamera(int32_t id);
    // Quick slot 0: the room camera; 1-8: the cameras of the current room's views (only while a room is current).
    void RefreshSlots();
    // Releases every camera (the capacity stays).
    void Clear();
    // The camera list of a game save. Deserialize reads and checks the whole list before it destroys the cameras
    // and makes the saved ones; a refused list (false) leaves the cameras as they were.
    bool Serialize(IBuffer* buffer);
    bool Deserialize(IBuffer* buffer);
    // A 2D camera over a room view's rectangle, following its followed object with its borders and speeds.
    CCamera* CreateCameraFromView(const CRoomView& view);
    // A copy of a camera made for a starting room; null when the id names no camera.
    CCamera* CloneCamera(int32_t id);
    void RoomStart();
    void RoomEnd();

    int32_t GetCapacity() const { return int32_t(m_cameras.size()); }
    // The camera in a slot of the table (null for an empty slot or one outside it).
    CCamera* GetSlot(int32_t slot) const
    {
        return slot >= 0 && slot < GetCapacity() ? m_cameras[size_t(slot)] : nullptr;
    }
    int32_t GetLastIndex() const { return m_lastIndex; }
    int32_t GetFirstFreeHint() const { return m_firstFreeHint; }
    void SetFirstFreeHint(int32_t hint) { m_firstFreeHint = hint; }
    CCamera* GetQuickSlot(int i) const { return i >= 0 && i < kQuickSlots ? m_quick[i] : nullptr; }
    CInstance* GetScriptInstance() const { return m_scriptInstance; }
    // Largest id a camera may be placed under (ids come from saved games).
    static constexpr int32_t kMaxId = 1 << 20;

  private:
    void Release(CCamera* camera);
    int32_t Place(CCamera* camera);

    CCamera* m_active = nullptr;
    CInstance* m_scriptInstance = nullptr;
    std::vector<CCamera*> m_cameras;
    CCamera* m_quick[kQuickSlots] = {};
    int32_t m_firstFreeHint = 0;
    int32_t m_lastIndex = -1;
    CCamera* m_default = nullptr;
};

extern CCameraManager g_CameraManager;
// Id of the camera that draws the whole room when views are off (-1: none yet).
extern int32_t RoomCameraId;

// Step 1 of the script setters: numbers, int32, int64, bools and callable methods pass; anything else is the runtime
// error "<name> :: invalid script reference". True when the value passed.
bool Script_CheckReference(const RValue& value, const char* name);
