"""Tables of this area (see schema.py for the order and README.md for the format)."""

from schema_dsl import *

TABLES = [
    table('expense_categories', row='ExpenseCategoryRow', since=17, columns=[
        text('id'),
        text('store_id'),
        text('name'),
        time('archived_at', null=True),
        integer('sync_seq', default=0),
        time('created_at'),
        time('updated_at'),
    ]),
    table('expenses', row='ExpenseRow', since=17, columns=[
        text('id'),
        text('store_id'),
        text('category_key', null=True),
        text('category_id', null=True),
        text('currency_code'),
        integer('amount_minor'),
        integer('rate_micros', null=True),
        text('note', null=True),
        text('spent_on'),
        boolean('from_drawer', default=False),
        text('shift_id', null=True),
        text('user_id', null=True),
        time('voided_at', null=True),
        text('voided_by_user_id', null=True),
        text('void_reason_key', null=True),
        text('void_note', null=True),
        integer('sync_seq', default=0),
        time('created_at'),
        time('updated_at'),
    ]),
]
