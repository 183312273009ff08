/*
 * Wires the product picture uploader, the change queue and the actions built on them into the
 * state container. The actions receive the other two and a callback that asks the sync service for
 * a cycle. Callbacks that can outlive a rebuild look up what they need when called, through a weak
 * pointer or a shared flag.
 */
#include "services/images/product_image_actions_provider.h"

#include "app_state/session/app_session.h"
#include "data/cloud/http_exchange.h"
#include "data/cloud/server_url.h"
#include "data/images/product_image_providers.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "services/sync/sync_status.h"

namespace tarlex {

const state::Provider<std::shared_ptr<ProductImageUploader>> productImageUploaderProvider(
    [](state::Ref& ref) {
        const std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        std::weak_ptr<KvRepository> weakKv = kv;
        return std::make_shared<ProductImageUploader>(
            ref.watch(serverBaseUrlProvider), ref.watch(syncHttpClientProvider), [weakKv]() -> std::optional<QString> {
                // The secret is read at each call, so a changed one is used without a new
                // uploader. Once the repository is gone the answer is none.
                const std::shared_ptr<KvRepository> repository = weakKv.lock();
                return repository ? repository->identity().deviceSecret().get() : std::nullopt;
            });
    },
    { .name = "productImageUploaderProvider" });

// Watches nothing, so a rebuild of the actions hands them the same queue.
const state::Provider<std::shared_ptr<ProductImageQueue>> productImageQueueProvider(
    [](state::Ref&) { return std::make_shared<ProductImageQueue>(); }, { .name = "productImageQueueProvider" });

const state::Provider<std::shared_ptr<ProductImageActions>> productImageActionsProvider(
    [](state::Ref& ref) {
        ProductImageActionsParts parts;
        parts.store = ref.watch(productImageStoreProvider);
        parts.database = ref.watch(appDatabaseProvider);
        // Any other app mode, or none, gives false.
        parts.cloudMode = ref.watch(app_state::sessionProvider).appMode == QStringLiteral("cloud");
        parts.uploader = ref.watch(productImageUploaderProvider);
        parts.queue = ref.watch(productImageQueueProvider);
        state::ProviderContainer* container = &ref.container();
        // Actions still held after disposal share this flag; it keeps syncNow from reading through
        // the bare container pointer.
        auto alive = std::make_shared<bool>(true);
        ref.onDispose([alive] { *alive = false; });
        parts.syncNow = [container, alive](std::function<void()> done) {
            const std::shared_ptr<SyncService> sync = *alive ? container->read(syncServiceProvider) : nullptr;
            // Without a sync service `done` runs at once, so a caller waiting for the cycle still
            // goes on.
            if (sync)
                sync->syncNowThen(std::move(done));
            else if (done)
                done();
        };
        return std::make_shared<ProductImageActions>(std::move(parts));
    },
    { .name = "productImageActionsProvider" });

} // namespace tarlex
