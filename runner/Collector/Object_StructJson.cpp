// The JSON form of a struct: one field per member, in the order scripts see the members.
#include "Collector/Object_Struct.h"

#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Collector/MemberNames.h"
#include "Support/DS_Json.h"

#include <json-c/json.h>

json_object* Struct_ToJson(QoObjectBase* object)
{
    json_object* out = json_object_new_object();
    if (object == nullptr || object->m_yyvarsMap == nullptr) return out;
    MemberMap* map = object->m_yyvarsMap;
    for (int32_t i = 0; i < map->m_curSize; ++i)
    {
        const MemberMap::Element& e = map->m_elements[i];
        if (e.hash == 0 || e.value == nullptr) continue;
        const RValue& value = *e.value;
        if (value.Is(ValueKind::Unset)) continue;
        if (value.Is(ValueKind::Object) && value.pObj && value.pObj->IsCallable()) continue; // methods are left out
        json_object_object_add(out, Variable_GetName(0, e.key), DsValue_ToJson(value));
    }
    return out;
}
