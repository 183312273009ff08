"""Tables of this area (see schema.py for the order and README.md for the format)."""

from schema_dsl import *

TABLES = [
    table('stock_lots', row='StockLotRow', wire='pull', columns=[
        text('id'),
        text('product_id', wire=ARGUMENT),
        text('lot_number', null=True),
        text('expiry_date', null=True),
        integer('qty_remaining_milli', default=0, wire=wire(key='qtyRemaining', form='milli')),
        integer('cost_minor', null=True),
        text('currency_code', null=True),
        time('received_at'),
        time('deleted_at', null=True, wire=OFF_WIRE),  # a pulled lot is live
        time('updated_at', null=True, since=15),
    ], sync=synced('stockLots', 'syncKindStock')),
    table('stock_movements', row='StockMovementRow', wire='push', push_name='stockMovementToPush', columns=[
        text('id'),
        text('store_id', wire=OFF_WIRE),
        text('product_id'),
        text('lot_id', null=True),
        text('type_key'),
        integer('qty_delta_milli', wire=wire(key='qtyDelta', form='milli')),
        integer('unit_cost_minor', null=True),
        text('currency_code', null=True),
        text('ref_type', null=True),
        text('ref_id', null=True),
        text('user_id', null=True),
        text('note', null=True),
        time('created_at'),
        integer('push_state', default=0, wire=OFF_WIRE),
    ], sync=synced('stockMovements', 'syncKindStock', actor=False)),
]
