// object_get_depth: the object depth table, which is the default depths of the data file's objects by index.
#include "compat/Compat.h"

// The default depth of the object (its definition's depth), 0 for an index outside the object table.
PWL_SCRIPT(object_get_depth)
{
    const pwl::Value index = args[0];
    if (!index.is(ValueKind::Real) && !index.is(ValueKind::Int32) && !index.is(ValueKind::Int64) &&
        !index.is(ValueKind::Ref))
        return 0;
    return pwl::object_default_depth(index.int32());
}

PWL_GLOBAL_SCRIPT(object_get_depth)
{
    return {};
}
