// Compiled against the data layer's link line only: the layer's own headers and those of the
// layers below it are found, and no header of a layer above it is. A target that links a
// layer PRIVATE hides that layer's headers from the targets above it, so an include that
// crosses the layers fails to build instead of waiting for the layer check.
#if !__has_include("data/db/app_database.h") || !__has_include("core/money/input.h")
#error "the data layer's own headers or core's are not on its include path"
#endif
#if __has_include("ui/autofocus.h")                                                                                    \
    || __has_include("features/pos/state/pos_providers.h")                                                             \
        || __has_include("host/program.h") || __has_include("services/sync/cloud_sync_service.h")
#error "a header of a layer above data is on the data layer's include path"
#endif
