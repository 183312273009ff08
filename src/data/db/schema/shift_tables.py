"""Tables of this area (see schema.py for the order and README.md for the format)."""

from schema_dsl import *

TABLES = [
    table('cashier_shifts', row='ShiftRow', wire=True, columns=[
        text('id'),
        text('store_id', wire=ARGUMENT),
        text('terminal_id', null=True),
        text('user_id'),
        time('opened_at'),
        time('closed_at', null=True),
        text('status_key', default='open'),
        text('notes', null=True),
        integer('sync_seq', default=0, wire=SEQUENCE),
    ], sync=synced('cashierShifts', 'syncKindShifts', children=['shift_cash_counts'], actor=False)),
    table('shift_cash_counts', row='ShiftCountRow', key=['shift_id', 'currency_code'], wire=True, columns=[
        text('shift_id', references='cashier_shifts', wire=ARGUMENT),
        text('currency_code'),
        integer('opening_minor', default=0),
        integer('expected_minor', default=0),
        integer('counted_minor', default=0),
        integer('variance_minor', default=0),
    ]),
]
