"""Tables of this area (see schema.py for the order and README.md for the format)."""

from schema_dsl import *

TABLES = [
    table('promotions', row='PromotionRow', since=18, columns=[
        text('id'),
        text('store_id'),
        text('name', null=True),
        text('kind_key'),
        integer('percent_bp', null=True),
        integer('amount_minor', null=True),
        text('currency_code', null=True),
        time('starts_at'),
        time('ends_at', null=True),
        time('ended_at', null=True),
        boolean('requires_code', default=False, since=19),
        text('target_key', default='items', since=19),
        integer('min_total_minor', null=True, since=19),
        integer('usage_limit', null=True, since=19),
        text('created_by_user_id', null=True),
        time('deleted_at', null=True),
        integer('sync_seq', default=0),
        time('created_at'),
        time('updated_at'),
    ], sync=synced('promotions', None, children=['promotion_items'])),
    table('promotion_items', row='PromotionItemRow', key=['promotion_id', 'product_id'], since=18, columns=[
        text('promotion_id', references='promotions'),
        text('product_id'),
    ]),
    table('promotion_codes', row='PromotionCodeRow', since=19, wire=True, push_name='promotionCodeToPush', columns=[
        text('id'),
        text('store_id', wire=ARGUMENT),
        text('promotion_id'),
        text('code'),
        boolean('single_use', default=False, wire=wire(pull=False)),  # only a JSON true is single use
        integer('used_count', default=0, wire=PULL_ONLY),
        time('deleted_at', null=True),
        integer('sync_seq', default=0, wire=SEQUENCE),
        time('created_at'),
        time('updated_at', wire=wire(absent_from='created_at')),
    ], sync=synced('promotionCodes', None)),
]
