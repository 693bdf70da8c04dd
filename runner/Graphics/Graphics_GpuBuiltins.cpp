// The gpu_ built-ins: render and sampler states of the render-state manager, the state stack and ds_map copies.
#include "Texture/Texture_Table.h"
#include "Base/DebugEventLog.h"
#include "Graphics/Graphics_Builtins.h"
#include "Graphics/Graphics_Gpu.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Drawing/Draw_State.h"
#include "Support/DS_Common.h"
#include "Support/DS_Map.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// ---- Argument forms ----

// Separate arguments, or one array of `need` values (`atLeast`: at least that many). False after a report.
bool ReadValues(RValue* args, int argc, int32_t need, bool atLeast, double* out, const char* countMessage,
                const char* arrayMessage)
{
    // A single argument has to be an array, so one plain number is reported with arrayMessage and
    // not countMessage. The local buffer holds 16 values, which limits need to 16; the callers
    // here ask for 2 or 4.
    if (argc == 1)
    {
        int32_t count = 0;
        double values[16];
        bool isArray = ReadRealArray(args[0], values, 16, count);
        // With atLeast, extra elements are allowed and ignored: need 2 accepts an array of 3 and
        // uses the first two. Without it the length has to match, so need 4 refuses an array of 5.
        if (!isArray || (atLeast ? count < need : count != need))
        {
            Error_Report("%s", arrayMessage);
            return false;
        }
        // The output is written only after the checks, so after a false return it holds nothing
        // usable and the caller has to leave.
        for (int32_t i = 0; i < need; ++i)
            out[i] = values[i];
        return true;
    }
    // Separate arguments have to match need exactly; atLeast loosens the array form only.
    if (argc != need)
    {
        Error_Report("%s", countMessage);
        return false;
    }
    for (int32_t i = 0; i < need; ++i)
        out[i] = ArgReal(args, argc, i);
    return true;
}

// Reports a wrong argument count and returns false. The built-ins set their result before they
// call this, so returning at once still leaves the script a defined value.
bool CountIs(int argc, int want, const char* message)
{
    if (argc == want) return true;
    Error_Report("%s", message);
    return false;
}

int32_t ToInt(double v)
{
    // Goes through an RValue so that the runtime's own number conversion applies. A plain C++ cast
    // would be undefined for a double outside the int32 range.
    RValue r(v);
    return QoGetInt32(&r, 0);
}

// Used by the setters without _ext, which overwrite anything an _ext call gave a single stage.
// Their getters read stage 0 only, so a later change to stage 3 alone does not show there.
void SetAllStages(int32_t id, int32_t value)
{
    for (int32_t s = 0; s < TEXTURE_STAGES; ++s)
        RenderStateManager::SetSamplerState(s, id, value);
}

void SetStage(int32_t stage, int32_t id, int32_t value)
{
    // A stage out of range is ignored without a report, so a script that passes one sees no error
    // and no change.
    if (stage >= 0 && stage < TEXTURE_STAGES) RenderStateManager::SetSamplerState(stage, id, value);
}

// ---- Setters ----

#define PW_SETTER_1(name, message, ...)                                                                                \
    PW_BUILTIN(name)                                                                                                   \
    {                                                                                                                  \
        SetReal(result, -1);                                                                                           \
        if (!CountIs(argc, 1, message)) return;                                                                        \
        __VA_ARGS__;                                                                                                   \
    }
// The setter macros put -1 in the result before anything else, so scripts get -1 on success and
// failure alike. The body is taken as variable arguments because braces do not protect commas from
// the preprocessor: a body with "int32_t s, d;" would otherwise be split into two macro arguments.
#define PW_SETTER_2(name, message, ...)                                                                                \
    PW_BUILTIN(name)                                                                                                   \
    {                                                                                                                  \
        SetReal(result, -1);                                                                                           \
        if (!CountIs(argc, 2, message)) return;                                                                        \
        __VA_ARGS__;                                                                                                   \
    }

// The on/off setters below differ in what they store. Blending and the depth test keep the integer
// as given, so 2 is stored as 2, while depth writing and the alpha test are reduced to 0 or 1. The
// matching getters compare with 0 and return a bool, so scripts see no difference there, but
// gpu_get_state shows the stored number.
PW_SETTER_1(gpu_set_blendenable,
            "gpu_set_blendenable() - wrong number of parameters (takes a single true\\false parameter)",
            RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, ArgInt(args, argc, 0)))
PW_SETTER_1(gpu_set_ztestenable,
            "gpu_set_ztestenable() - wrong number of parameters (takes a single true\\false parameter)",
            RenderStateManager::SetRenderState(RS_ZENABLE, ArgInt(args, argc, 0)))
PW_SETTER_1(gpu_set_zwriteenable,
            "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\\false parameter)",
            RenderStateManager::SetRenderState(RS_ZWRITEENABLE, ArgBool(args, argc, 0) ? 1 : 0))
PW_SETTER_1(gpu_set_zfunc, "gpu_set_zfunc() - should be passed a single parameter",
            RenderStateManager::SetRenderState(RS_ZFUNC, ArgInt(args, argc, 0)))
PW_SETTER_1(gpu_set_cullmode, "gpu_set_cullmode() - should be passed a single parameter",
            RenderStateManager::SetRenderState(RS_CULLMODE, ArgInt(args, argc, 0)))
PW_SETTER_1(gpu_set_alphatestenable,
            "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\\false parameter)",
            RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, ArgBool(args, argc, 0) ? 1 : 0))
PW_SETTER_1(gpu_set_alphatestref,
            "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)",
            RenderStateManager::SetRenderState(RS_ALPHAREF, ArgInt(args, argc, 0)))

void SetBlendPair(int32_t source, int32_t destination, int32_t separate)
{
    // The same factors go to colour and alpha. gpu_get_blendmode relies on this: it names a mode
    // only while the two pairs are equal.
    RenderStateManager::SetRenderState(RS_SRCBLEND, source);
    RenderStateManager::SetRenderState(RS_DESTBLEND, destination);
    RenderStateManager::SetRenderState(RS_SRCBLENDALPHA, source);
    RenderStateManager::SetRenderState(RS_DESTBLENDALPHA, destination);
    // Both callers pass 0, which also ends the separate alpha blending that
    // gpu_set_blendmode_ext_sepalpha may have switched on.
    RenderStateManager::SetRenderState(RS_SEPARATEALPHABLENDENABLE, separate);
}

// A mode is not stored as such. It is turned into a source and a destination factor, and
// gpu_get_blendmode later searches for the mode that yields these factors.
PW_SETTER_1(gpu_set_blendmode, "gpu_set_blendmode() - should be passed a single parameter", {
    int32_t s, d;
    GR_BlendModeFactors(ArgInt(args, argc, 0), s, d);
    SetBlendPair(s, d, 0);
})

PW_BUILTIN(gpu_set_blendmode_ext)
{
    SetReal(result, -1);
    double v[2];
    // Passes true for atLeast, the only caller to do so: an array longer than two is accepted and
    // its tail ignored.
    if (!ReadValues(args, argc, 2, true, v, "gpu_set_blendmode_ext() - should be passed two parameters",
                    "gpu_set_blendmode_ext() - invalid array (must be 2 values)"))
        return;
    SetBlendPair(ToInt(v[0]), ToInt(v[1]), 0);
}

PW_BUILTIN(gpu_set_blendmode_ext_sepalpha)
{
    SetReal(result, -1);
    double v[4];
    // Takes exactly four values: source and destination for colour, then source and destination
    // for alpha.
    if (!ReadValues(args, argc, 4, false, v, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                    "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"))
        return;
    RenderStateManager::SetRenderState(RS_SRCBLEND, ToInt(v[0]));
    RenderStateManager::SetRenderState(RS_DESTBLEND, ToInt(v[1]));
    RenderStateManager::SetRenderState(RS_SRCBLENDALPHA, ToInt(v[2]));
    RenderStateManager::SetRenderState(RS_DESTBLENDALPHA, ToInt(v[3]));
    // Switched on even when both pairs are the same. gpu_get_blendmode compares the factors and
    // not this switch, so it can still report a plain mode then.
    RenderStateManager::SetRenderState(RS_SEPARATEALPHABLENDENABLE, 1);
}

PW_BUILTIN(gpu_set_colourwriteenable)
{
    SetReal(result, -1);
    double v[4];
    if (!ReadValues(args, argc, 4, false, v, "gpu_set_colourwriteenable() - should be passed four parameters",
                    "gpu_set_colourwriteenable() - invalid array (must be 4 values)"))
        return;
    // The first argument becomes bit 0 and the fourth bit 3, with each nonzero value counting as
    // 1. So (1, 1, 1, 0) gives 7 and (1, 0, 0, 1) gives 9. gpu_get_colorwriteenable splits the
    // mask in the same order.
    int32_t mask = (ToInt(v[3]) != 0) * 8 + (ToInt(v[2]) != 0) * 4 + (ToInt(v[1]) != 0) * 2 + (ToInt(v[0]) != 0);
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, mask);
}

PW_BUILTIN(gpu_set_fog)
{
    SetReal(result, -1);
    double v[4];
    if (!ReadValues(args, argc, 4, false, v,
                    "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                    "gpu_set_fog() - invalid array (must be 4 values)"))
        return;
    // Kept as the integer given; gpu_get_fog reduces it to 0 or 1 when reading.
    int32_t enable = ToInt(v[0]);
    RenderStateManager::SetRenderState(RS_FOGENABLE, enable);
    // Switching fog off leaves colour, start and end as they were, so gpu_get_fog still reports
    // the old ones. The other three arguments have to be passed even so, because the count is
    // checked first.
    if (enable == 0) return;
    // Keeps the low 24 bits and sets the top byte to 255: 0x12345678 becomes 0xFF345678. Adding
    // acts like a bitwise or here, because the mask has just cleared the top byte.
    RenderStateManager::SetRenderState(RS_FOGCOLOR, int32_t((uint32_t(ToInt(v[1])) & 0xFFFFFFu) + 0xFF000000u));
    RenderStateManager::SetRenderStateFloat(RS_FOGSTART, float(v[2]));
    RenderStateManager::SetRenderStateFloat(RS_FOGEND, float(v[3]));
}

// The texture setters come in pairs: the plain one writes all stages, the _ext one a single stage.
// Filtering sets magnification and minification alike. Repeat is stored inverted, as address mode
// 0 for repeat and 1 for none, on both axes. Mip bias and the mip limits are floats kept in
// integer slots, so they go in as bit patterns: 1.0 is stored as 0x3F800000. A plain conversion to
// integer would lose fractions, turning 0.5 into 0.
PW_SETTER_1(gpu_set_texfilter, "gpu_set_texfilter() - should be passed a single parameter", {
    int32_t on = ArgBool(args, argc, 0) ? 1 : 0;
    SetAllStages(SS_MAGFILTER, on);
    SetAllStages(SS_MINFILTER, on);
})
PW_SETTER_2(gpu_set_texfilter_ext, "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)",
            {
                int32_t stage = ArgInt(args, argc, 0), on = ArgBool(args, argc, 1) ? 1 : 0;
                SetStage(stage, SS_MAGFILTER, on);
                SetStage(stage, SS_MINFILTER, on);
            })
PW_SETTER_1(gpu_set_texrepeat, "gpu_set_texrepeat() - should be passed a single parameter", {
    int32_t mode = ArgBool(args, argc, 0) ? 0 : 1;
    SetAllStages(SS_ADDRESSU, mode);
    SetAllStages(SS_ADDRESSV, mode);
})
PW_SETTER_2(gpu_set_texrepeat_ext, "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)",
            {
                int32_t stage = ArgInt(args, argc, 0), mode = ArgBool(args, argc, 1) ? 0 : 1;
                SetStage(stage, SS_ADDRESSU, mode);
                SetStage(stage, SS_ADDRESSV, mode);
            })
PW_SETTER_1(gpu_set_tex_mip_filter, "gpu_set_texmipfilter() - should be passed a single parameter",
            SetAllStages(SS_MIPFILTER, ArgInt(args, argc, 0)))
PW_SETTER_2(gpu_set_tex_mip_filter_ext,
            "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)",
            SetStage(ArgInt(args, argc, 0), SS_MIPFILTER, ArgInt(args, argc, 1)))
PW_SETTER_1(gpu_set_tex_mip_bias, "gpu_set_texmipbias() - should be passed a single parameter",
            SetAllStages(SS_MIPBIAS, FloatBits(ArgFloat(args, argc, 0))))
PW_SETTER_2(gpu_set_tex_mip_bias_ext,
            "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)",
            SetStage(ArgInt(args, argc, 0), SS_MIPBIAS, FloatBits(ArgFloat(args, argc, 1))))
PW_SETTER_1(gpu_set_tex_min_mip, "gpu_set_texminmip() - should be passed a single parameter",
            SetAllStages(SS_MINMIP, FloatBits(ArgFloat(args, argc, 0))))
PW_SETTER_2(gpu_set_tex_min_mip_ext,
            "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)",
            SetStage(ArgInt(args, argc, 0), SS_MINMIP, FloatBits(ArgFloat(args, argc, 1))))
PW_SETTER_1(gpu_set_tex_max_mip, "gpu_set_texmaxmip() - should be passed a single parameter",
            SetAllStages(SS_MAXMIP, FloatBits(ArgFloat(args, argc, 0))))
PW_SETTER_2(gpu_set_tex_max_mip_ext,
            "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)",
            SetStage(ArgInt(args, argc, 0), SS_MAXMIP, FloatBits(ArgFloat(args, argc, 1))))

bool AnisoInRange(int32_t value)
{
    // Both ends are allowed. A value outside leaves the state unchanged and only prints a line on
    // the console, where a wrong argument count goes to Error_Report. The _ext setter shares this
    // check, so its message carries the plain name too.
    if (value >= 1 && value <= 16) return true;
    g_DebugConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
    return false;
}

// In the _ext form the value is checked before the stage: a bad value prints the line whatever the
// stage, while a good value with a bad stage does nothing and prints nothing.
PW_SETTER_1(gpu_set_tex_max_aniso, "gpu_set_texmaxaniso() - should be passed a single parameter", {
    int32_t value = ArgInt(args, argc, 0);
    if (AnisoInRange(value)) SetAllStages(SS_MAXANISO, value);
})
PW_SETTER_2(gpu_set_tex_max_aniso_ext,
            "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)", {
                int32_t stage = ArgInt(args, argc, 0), value = ArgInt(args, argc, 1);
                if (AnisoInRange(value)) SetStage(stage, SS_MAXANISO, value);
            })
PW_SETTER_1(gpu_set_tex_mip_enable, "gpu_set_texmipenable() - should be passed a single parameter",
            SetAllStages(SS_MIPENABLE, ArgInt(args, argc, 0)))
PW_SETTER_2(gpu_set_tex_mip_enable_ext,
            "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)",
            SetStage(ArgInt(args, argc, 0), SS_MIPENABLE, ArgInt(args, argc, 1)))

// ---- Getters ----

#define PW_GETTER(name, preset, message, ...)                                                                          \
    PW_BUILTIN(name)                                                                                                   \
    {                                                                                                                  \
        SetReal(result, preset);                                                                                       \
        if (!CountIs(argc, 0, message)) return;                                                                        \
        __VA_ARGS__;                                                                                                   \
    }
#define PW_GETTER_EXT(name, preset, message, ...)                                                                      \
    PW_BUILTIN(name)                                                                                                   \
    {                                                                                                                  \
        SetReal(result, preset);                                                                                       \
        if (!CountIs(argc, 1, message)) return;                                                                        \
        int32_t stage = ArgInt(args, argc, 0);                                                                         \
        if (stage < 0 || stage >= TEXTURE_STAGES) return;                                                              \
        __VA_ARGS__;                                                                                                   \
    }

int32_t R(int32_t id)
{
    // Gives the state as a 32-bit integer. For the fog distances this would be the bits of a
    // float, which is why gpu_get_fog reads those with GetRenderStateFloat.
    return RenderStateManager::GetRenderState(id);
}

int32_t S(int32_t stage, int32_t id)
{
    // Does no range check on the stage; the getter macro with a stage argument does that before
    // its body runs.
    return RenderStateManager::GetSamplerState(stage, id);
}

float SF(int32_t stage, int32_t id)
{
    // Needed for mip bias and the two mip limits, which are stored as float bits. Read through S,
    // a bias of 1.0 would come back as 1065353216.
    return RenderStateManager::GetSamplerStateFloat(stage, id);
}

// The getters first store their preset, so that is what a script gets after a wrong argument count
// or, in the _ext forms, for a stage out of range, which is not reported. The preset is a real
// even where success gives a bool. The blend mode getter also returns its preset of -1 when the
// colour and alpha factors differ.
PW_GETTER(gpu_get_blendenable, 0, "gpu_get_blendenable() - shouldn't take any arguments",
          SetBool(result, R(RS_ALPHABLENDENABLE) != 0))
PW_GETTER(gpu_get_ztestenable, 0, "gpu_get_ztestenable() - shouldn't take any arguments",
          SetBool(result, R(RS_ZENABLE) != 0))
PW_GETTER(gpu_get_zwriteenable, 0, "gpu_get_zwriteenable() - shouldn't take any arguments",
          SetBool(result, R(RS_ZWRITEENABLE) != 0))
PW_GETTER(gpu_get_zfunc, 0, "gpu_get_zfunc() - shouldn't take any arguments", SetReal(result, R(RS_ZFUNC)))
PW_GETTER(gpu_get_cullmode, 0, "gpu_get_cullmode() - shouldn't take any arguments", SetReal(result, R(RS_CULLMODE)))
PW_GETTER(gpu_get_alphatestenable, 0, "gpu_get_alphatestenable() - shouldn't take any arguments",
          SetBool(result, R(RS_ALPHATESTENABLE) != 0))
PW_GETTER(gpu_get_alphatestref, 0, "gpu_get_alphatestref() - shouldn't take any arguments",
          SetReal(result, R(RS_ALPHAREF)))
PW_GETTER(gpu_get_blendmode, -1, "gpu_get_blendmode() - shouldn't take any arguments", {
    if (R(RS_SRCBLEND) != R(RS_SRCBLENDALPHA) || R(RS_DESTBLEND) != R(RS_DESTBLENDALPHA)) return;
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        // Tries modes 0 to 3 in order and takes the first whose factors match those in use.
        // Factors set freely with gpu_set_blendmode_ext may match none, and then the preset -1
        // stays.
        int32_t s, d;
        GR_BlendModeFactors(mode, s, d);
        if (s == R(RS_SRCBLEND) && d == R(RS_DESTBLEND)) return SetReal(result, mode);
    }
})
PW_GETTER(gpu_get_blendmode_ext, -1, "gpu_get_blendmode_ext() - shouldn't take any arguments", {
    const double v[2] = {double(R(RS_SRCBLEND)), double(R(RS_DESTBLEND))};
    SetRealArray(result, v, 2);
})
PW_GETTER(gpu_get_blendmode_ext_sepalpha, -1, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments", {
    const double v[4] = {double(R(RS_SRCBLEND)), double(R(RS_DESTBLEND)), double(R(RS_SRCBLENDALPHA)),
                         double(R(RS_DESTBLENDALPHA))};
    SetRealArray(result, v, 4);
})
PW_GETTER(gpu_get_blendmode_src, 0, "gpu_get_blendmode_src() - shouldn't take any arguments",
          SetReal(result, R(RS_SRCBLEND)))
PW_GETTER(gpu_get_blendmode_dest, 0, "gpu_get_blendmode_dest() - shouldn't take any arguments",
          SetReal(result, R(RS_DESTBLEND)))
PW_GETTER(gpu_get_blendmode_srcalpha, 0, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments",
          SetReal(result, R(RS_SRCBLENDALPHA)))
PW_GETTER(gpu_get_blendmode_destalpha, 0, "gpu_get_blendmode_destalpha() - shouldn't take any arguments",
          SetReal(result, R(RS_DESTBLENDALPHA)))
PW_GETTER(gpu_get_colorwriteenable, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments", {
    int32_t m = R(RS_COLORWRITEENABLE);
    const double v[4] = {double(m & 1), double((m >> 1) & 1), double((m >> 2) & 1), double((m >> 3) & 1)};
    SetRealArray(result, v, 4);
})

PW_BUILTIN(gpu_get_fog)
{
    // The colour is made unsigned before it becomes a double. Its top byte is 255 once gpu_set_fog
    // has set it, so as a signed number it would be negative: 0xFF000000 is returned as 4278190080
    // and not as -16777216.
    const double v[4] = {double(R(RS_FOGENABLE) != 0), double(uint32_t(R(RS_FOGCOLOR))),
                         double(RenderStateManager::GetRenderStateFloat(RS_FOGSTART)),
                         double(RenderStateManager::GetRenderStateFloat(RS_FOGEND))};
    // The order is that of the arguments of gpu_set_fog, so the array can be handed straight back
    // to it. The body itself checks no argument count.
    SetRealArray(result, v, 4);
}

// Filter and repeat are stored in two states each but read from one, the magnification filter and
// the U axis. That is enough after the setters above, which write both alike. gpu_set_state can
// set them apart, and then the other half does not show here. Repeat is true for address mode 0,
// undoing the inversion in the setter.
PW_GETTER(gpu_get_texfilter, 0, "gpu_get_texfilter() - shouldn't take any arguments",
          SetBool(result, S(0, SS_MAGFILTER) == 1))
PW_GETTER_EXT(gpu_get_texfilter_ext, 0, "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index",
              SetBool(result, S(stage, SS_MAGFILTER) == 1))
PW_GETTER(gpu_get_texrepeat, 0, "gpu_get_texrepeat() - shouldn't take any arguments",
          SetBool(result, S(0, SS_ADDRESSU) == 0))
PW_GETTER_EXT(gpu_get_texrepeat_ext, 0, "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index",
              SetBool(result, S(stage, SS_ADDRESSU) == 0))
PW_GETTER(gpu_get_tex_mip_filter, -1, "gpu_get_texmipfilter() - shouldn't take any arguments",
          SetReal(result, S(0, SS_MIPFILTER)))
PW_GETTER_EXT(gpu_get_tex_mip_filter_ext, -1,
              "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index",
              SetReal(result, S(stage, SS_MIPFILTER)))
PW_GETTER(gpu_get_tex_mip_bias, -1, "gpu_get_texmipbias() - shouldn't take any parameters",
          SetReal(result, SF(0, SS_MIPBIAS)))
PW_GETTER_EXT(gpu_get_tex_mip_bias_ext, -1,
              "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index",
              SetReal(result, SF(stage, SS_MIPBIAS)))
PW_GETTER(gpu_get_tex_min_mip, -1, "gpu_get_texminmip() - shouldn't take any parameters",
          SetReal(result, SF(0, SS_MINMIP)))
PW_GETTER_EXT(gpu_get_tex_min_mip_ext, -1,
              "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index",
              SetReal(result, SF(stage, SS_MINMIP)))
PW_GETTER(gpu_get_tex_max_mip, -1, "gpu_get_texmaxmip() - shouldn't take any parameters",
          SetReal(result, SF(0, SS_MAXMIP)))
PW_GETTER_EXT(gpu_get_tex_max_mip_ext, -1, "gpu_get_texmaxmip_ext() - should take stage index",
              SetReal(result, SF(stage, SS_MAXMIP)))
PW_GETTER(gpu_get_tex_max_aniso, -1, "gpu_get_texmaxaniso() - shouldn't take any parameters",
          SetReal(result, S(0, SS_MAXANISO)))
PW_GETTER_EXT(gpu_get_tex_max_aniso_ext, -1, "gpu_get_texmaxaniso_ext() - should take stage index",
              SetReal(result, S(stage, SS_MAXANISO)))
PW_GETTER(gpu_get_tex_mip_enable, -1, "gpu_get_texmipenable() - shouldn't take any parameters",
          SetReal(result, S(0, SS_MIPENABLE)))
PW_GETTER_EXT(gpu_get_tex_mip_enable_ext, -1, "gpu_get_texmipenable_ext() - should take stage index",
              SetReal(result, S(stage, SS_MIPENABLE)))

// ---- Stack and whole state ----

PW_BUILTIN(gpu_push_state)
{
    // The result is left untouched here and in gpu_pop_state, unlike in the setters above.
    RenderStateManager::PushStates();
}

PW_BUILTIN(gpu_pop_state)
{
    RenderStateManager::PopStates(false);
}

// One row ties a ds_map key to a state. The same rows serve gpu_get_state for writing a map and
// ApplyStateEntry for reading one, so a key changed here changes in both directions, but maps that
// scripts build with the old key stop working. The isFloat field says that the stored integer
// holds float bits; with the wrong value there, a fog start of 1.0 would show up in the map as
// 1065353216.
struct RenderKey
{
    const char* key;
    int32_t id;
    bool isFloat;
};
// The size is written out on purpose of both lists being complete: a row added without raising it
// does not compile, and a size raised without a row leaves a null key, which strcmp in
// ApplyStateEntry would then read.
constexpr RenderKey kRenderKeys[18] = {
    {"blendenable", RS_ALPHABLENDENABLE, false},
    {"ztestenable", RS_ZENABLE, false},
    {"zfunc", RS_ZFUNC, false},
    {"zwriteenable", RS_ZWRITEENABLE, false},
    {"fogenable", RS_FOGENABLE, false},
    {"fogcolor", RS_FOGCOLOR, false},
    {"fogstart", RS_FOGSTART, true},
    {"fogend", RS_FOGEND, true},
    {"cullmode", RS_CULLMODE, false},
    {"srcblend", RS_SRCBLEND, false},
    {"destblend", RS_DESTBLEND, false},
    {"srcblendalpha", RS_SRCBLENDALPHA, false},
    {"destblendalpha", RS_DESTBLENDALPHA, false},
    {"sepalphaenable", RS_SEPARATEALPHABLENDENABLE, false},
    {"colorwriteenable", RS_COLORWRITEENABLE, false},
    {"alphatestenable", RS_ALPHATESTENABLE, false},
    {"alphatestref", RS_ALPHAREF, false},
    {"alphatestfunc", RS_ALPHAFUNC, false},
};
// These keys get a stage number appended, as in "magfilter0". ApplyStateEntry finds them by their
// beginning, so no key may be the start of another one; a new "mip" would catch "mipbias2" if it
// stood earlier. SS_MINMIP goes under the key "mipmip", and scripts have to use that spelling.
constexpr RenderKey kSamplerKeys[10] = {
    {"magfilter", SS_MAGFILTER, false}, {"minfilter", SS_MINFILTER, false}, {"mipfilter", SS_MIPFILTER, false},
    {"addressu", SS_ADDRESSU, false},   {"addressv", SS_ADDRESSV, false},   {"mipmip", SS_MINMIP, true},
    {"maxmip", SS_MAXMIP, true},        {"mipbias", SS_MIPBIAS, true},      {"maxaniso", SS_MAXANISO, false},
    {"mipenable", SS_MIPENABLE, false},
};

PW_BUILTIN(gpu_get_state)
{
    SetReal(result, -1);
    // Held until the function returns, so other threads that take the same lock do not meet a
    // half-filled map.
    DsMutexGuard lock;
    // Each call makes a new map, and nothing here destroys it. A script that asks for the state
    // every frame has to destroy the maps itself.
    const int32_t map = DsMap_CreateMap();
    if (map < 0) return;
    for (const RenderKey& k : kRenderKeys)
    {
        int32_t v = RenderStateManager::GetRenderState(k.id);
        // Float states are turned back from bits into their value. The others pass through
        // unsigned, so that a fog colour with its top byte set stays positive in the map.
        DsMap_AddNumber(map, k.key, k.isFloat ? double(BitsFloat(v)) : double(uint32_t(v)));
    }
    for (int32_t stage = 0; stage < TEXTURE_STAGES; ++stage)
        for (const RenderKey& k : kSamplerKeys)
        {
            char key[32];
            // The longest key has 9 characters, so 32 bytes leave ample room for the stage number
            // and the ending zero.
            std::snprintf(key, sizeof key, "%s%d", k.key, stage);
            int32_t v = RenderStateManager::GetSamplerState(stage, k.id);
            DsMap_AddNumber(map, key, k.isFloat ? double(BitsFloat(v)) : double(uint32_t(v)));
        }
    // The result stays -1 until the map is filled; -1 is also what a script gets when no map could
    // be made.
    SetReal(result, map);
}

void ApplyStateEntry(const RValue& key, const RValue& value)
{
    // A map filled by a script can hold keys of other kinds; they are skipped without a report.
    if (!key.Is(ValueKind::String)) return;
    RValue copy = key;
    const char* text = QoGetString(&copy, 0);
    copy.Free();
    if (!text) return;
    RValue v = value;
    // Render states need an exact match and are tried first. Only a key that matches none of them
    // is examined as a sampler key with a stage number.
    for (const RenderKey& k : kRenderKeys)
        if (std::strcmp(text, k.key) == 0)
        {
            // The value is converted by the kind of the state and not by its own kind, so a whole
            // number given for fogstart is still stored as a float.
            if (k.isFloat)
                RenderStateManager::SetRenderStateFloat(k.id, QoGetFloat(&v, 0));
            else
                RenderStateManager::SetRenderState(k.id, QoGetInt32(&v, 0));
            // This path leaves the function early and has to release the value copy itself; the
            // other path does so at the end.
            v.Free();
            return;
        }
    for (const RenderKey& k : kSamplerKeys)
    {
        size_t n = std::strlen(k.key);
        if (std::strncmp(text, k.key, n) != 0) continue;
        // What follows the key is the stage: "mipbias3" matches the 7 characters of "mipbias" and
        // leaves "3". With no digits after the key atoi gives 0, so "mipbias" alone sets stage 0.
        int32_t stage = std::atoi(text + n);
        if (stage >= 0 && stage < TEXTURE_STAGES)
        {
            if (k.isFloat)
                RenderStateManager::SetSamplerStateFloat(stage, k.id, QoGetFloat(&v, 0));
            else
                RenderStateManager::SetSamplerState(stage, k.id, QoGetInt32(&v, 0));
        }
        // No other key can begin the same text, so the search ends here even when the stage was
        // out of range and nothing was set. A text that matches no key at all also ends up below
        // without any effect.
        break;
    }
    v.Free();
}

PW_BUILTIN(gpu_set_state)
{
    SetReal(result, -1);
    if (!CountIs(argc, 1, "gpu_set_state() - wrong number of arguments - should take ds_map")) return;
    // Taken before the lookup and held through the walk, so that the map cannot be changed or
    // destroyed in between by a thread that respects the lock.
    DsMutexGuard lock;
    const CDS_Map* map = DsMap_Get(ArgInt(args, argc, 0));
    if (!map)
    {
        Error_Report("gpu_set_state() - ds_map index is invalid");
        return;
    }
    // Only states named in the map change, so a script may pass a map with just a few keys and the
    // rest keep their values. The map itself is read and not consumed, and can be applied again.
    for (const DsMapEntry* e = map->FindFirst(); e; e = map->Next(e))
        ApplyStateEntry(e->key, e->value);
}

PW_BUILTIN(draw_flush)
{
    SetReal(result, 0);
    // Sends the queued vertices to the device now instead of at the next point that flushes them.
    VertexBuilder_Flush();
}

PW_BUILTIN(draw_texture_flush)
{
    SetReal(result, 0);
    // Comes before the textures are flushed, because queued vertices may still refer to them.
    VertexBuilder_Flush();
    // Passes false, where the recovery from a lost device passes true.
    Texture_FlushAll(false);
    if (Debug_EventsLogged()) Debug_AddEvent(DEBUG_EVENT_GRAPHICS, "Flushed all textures");
}

} // namespace

void GpuBuiltins_SetDrawColourWhite()
{
    // All four bytes are 255, so alpha is set to full along with the colour.
    Draw_SetColourWord(0xFFFFFFFFu);
}

void GpuBuiltins_RegisterFlushes()
{
    Builtin_Register("draw_texture_flush", F_draw_texture_flush, 0);
    Builtin_Register("draw_flush", F_draw_flush, 0);
}

void GpuBuiltins_RegisterStates()
{
    // The count is the number of arguments to register. It is -1 for the setters that go through
    // ReadValues, since those take either one array or separate arguments and check the number
    // themselves. A setter that gains an array form needs -1 here as well.
    struct Entry
    {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t count;
    };
    // Table order; alternative names right after the name they stand for.
    static const Entry kEntries[] = {
        {"gpu_set_blendenable", F_gpu_set_blendenable, 1},
        {"gpu_set_ztestenable", F_gpu_set_ztestenable, 1},
        {"gpu_set_zwriteenable", F_gpu_set_zwriteenable, 1},
        {"gpu_set_zfunc", F_gpu_set_zfunc, 1},
        {"gpu_set_cullmode", F_gpu_set_cullmode, 1},
        {"gpu_set_alphatestenable", F_gpu_set_alphatestenable, 1},
        {"gpu_set_alphatestref", F_gpu_set_alphatestref, 1},
        {"gpu_set_blendmode", F_gpu_set_blendmode, 1},
        {"gpu_set_blendmode_ext", F_gpu_set_blendmode_ext, -1},
        {"gpu_set_blendmode_ext_sepalpha", F_gpu_set_blendmode_ext_sepalpha, -1},
        {"gpu_set_colourwriteenable", F_gpu_set_colourwriteenable, -1},
        {"gpu_set_colorwriteenable", F_gpu_set_colourwriteenable, -1},
        {"gpu_set_fog", F_gpu_set_fog, -1},
        {"gpu_set_texfilter", F_gpu_set_texfilter, 1},
        {"gpu_set_tex_filter", F_gpu_set_texfilter, 1},
        {"gpu_set_texfilter_ext", F_gpu_set_texfilter_ext, 2},
        {"gpu_set_tex_filter_ext", F_gpu_set_texfilter_ext, 2},
        {"gpu_set_texrepeat", F_gpu_set_texrepeat, 1},
        {"gpu_set_tex_repeat", F_gpu_set_texrepeat, 1},
        {"gpu_set_texrepeat_ext", F_gpu_set_texrepeat_ext, 2},
        {"gpu_set_tex_repeat_ext", F_gpu_set_texrepeat_ext, 2},
        {"gpu_set_tex_mip_filter", F_gpu_set_tex_mip_filter, 1},
        {"gpu_set_tex_mip_filter_ext", F_gpu_set_tex_mip_filter_ext, 2},
        {"gpu_set_tex_mip_bias", F_gpu_set_tex_mip_bias, 1},
        {"gpu_set_tex_mip_bias_ext", F_gpu_set_tex_mip_bias_ext, 2},
        {"gpu_set_tex_min_mip", F_gpu_set_tex_min_mip, 1},
        {"gpu_set_tex_min_mip_ext", F_gpu_set_tex_min_mip_ext, 2},
        {"gpu_set_tex_max_mip", F_gpu_set_tex_max_mip, 1},
        {"gpu_set_tex_max_mip_ext", F_gpu_set_tex_max_mip_ext, 2},
        {"gpu_set_tex_max_aniso", F_gpu_set_tex_max_aniso, 1},
        {"gpu_set_tex_max_aniso_ext", F_gpu_set_tex_max_aniso_ext, 2},
        {"gpu_set_tex_mip_enable", F_gpu_set_tex_mip_enable, 1},
        {"gpu_set_tex_mip_enable_ext", F_gpu_set_tex_mip_enable_ext, 2},
        {"gpu_get_blendenable", F_gpu_get_blendenable, 0},
        {"gpu_get_ztestenable", F_gpu_get_ztestenable, 0},
        {"gpu_get_zwriteenable", F_gpu_get_zwriteenable, 0},
        {"gpu_get_zfunc", F_gpu_get_zfunc, 0},
        {"gpu_get_cullmode", F_gpu_get_cullmode, 0},
        {"gpu_get_alphatestenable", F_gpu_get_alphatestenable, 0},
        {"gpu_get_alphatestref", F_gpu_get_alphatestref, 0},
        {"gpu_get_blendmode", F_gpu_get_blendmode, 0},
        {"gpu_get_blendmode_ext", F_gpu_get_blendmode_ext, 0},
        {"gpu_get_blendmode_ext_sepalpha", F_gpu_get_blendmode_ext_sepalpha, 0},
        {"gpu_get_blendmode_src", F_gpu_get_blendmode_src, 0},
        {"gpu_get_blendmode_dest", F_gpu_get_blendmode_dest, 0},
        {"gpu_get_blendmode_srcalpha", F_gpu_get_blendmode_srcalpha, 0},
        {"gpu_get_blendmode_destalpha", F_gpu_get_blendmode_destalpha, 0},
        {"gpu_get_colorwriteenable", F_gpu_get_colorwriteenable, 0},
        {"gpu_get_colourwriteenable", F_gpu_get_colorwriteenable, 0},
        {"gpu_get_fog", F_gpu_get_fog, 0},
        {"gpu_get_texfilter", F_gpu_get_texfilter, 0},
        {"gpu_get_tex_filter", F_gpu_get_texfilter, 0},
        {"gpu_get_texfilter_ext", F_gpu_get_texfilter_ext, 1},
        {"gpu_get_tex_filter_ext", F_gpu_get_texfilter_ext, 1},
        {"gpu_get_texrepeat", F_gpu_get_texrepeat, 0},
        {"gpu_get_tex_repeat", F_gpu_get_texrepeat, 0},
        {"gpu_get_texrepeat_ext", F_gpu_get_texrepeat_ext, 1},
        {"gpu_get_tex_repeat_ext", F_gpu_get_texrepeat_ext, 1},
        {"gpu_get_tex_mip_filter", F_gpu_get_tex_mip_filter, 0},
        {"gpu_get_tex_mip_filter_ext", F_gpu_get_tex_mip_filter_ext, 1},
        {"gpu_get_tex_mip_bias", F_gpu_get_tex_mip_bias, 0},
        {"gpu_get_tex_mip_bias_ext", F_gpu_get_tex_mip_bias_ext, 1},
        {"gpu_get_tex_min_mip", F_gpu_get_tex_min_mip, 0},
        {"gpu_get_tex_min_mip_ext", F_gpu_get_tex_min_mip_ext, 1},
        {"gpu_get_tex_max_mip", F_gpu_get_tex_max_mip, 0},
        {"gpu_get_tex_max_mip_ext", F_gpu_get_tex_max_mip_ext, 1},
        {"gpu_get_tex_max_aniso", F_gpu_get_tex_max_aniso, 0},
        {"gpu_get_tex_max_aniso_ext", F_gpu_get_tex_max_aniso_ext, 1},
        {"gpu_get_tex_mip_enable", F_gpu_get_tex_mip_enable, 0},
        {"gpu_get_tex_mip_enable_ext", F_gpu_get_tex_mip_enable_ext, 1},
        {"gpu_push_state", F_gpu_push_state, 0},
        {"gpu_pop_state", F_gpu_pop_state, 0},
        {"gpu_get_state", F_gpu_get_state, 0},
        {"gpu_set_state", F_gpu_set_state, 1},
    };
    // Registers in the order of the table, so a new row in the middle shifts the registration of
    // those after it. Alternative names share one function, and their error messages therefore
    // show the same name.
    for (const Entry& e : kEntries)
        Builtin_Register(e.name, e.function, e.count);
}
