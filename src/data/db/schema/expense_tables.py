"""Tables of this area (see schema.py for the order and README.md for the format)."""

from schema_dsl import *

TABLES = [
    table('expense_categories', row='ExpenseCategoryRow', since=17, wire=True,
          push_name='expenseCategoryToPush', pull_name='expenseCategoryFromPull', columns=[
        text('id'),
        text('store_id', wire=ARGUMENT),
        text('name', wire=wire(absent='')),
        time('archived_at', null=True),
        integer('sync_seq', default=0, wire=SEQUENCE),
        time('created_at'),
        time('updated_at'),
    ], sync=synced('expenseCategories', None)),
    table('expenses', row='ExpenseRow', since=17, wire=True,
          push_name='expenseToPush', pull_name='expenseFromPull', columns=[
        text('id'),
        text('store_id', wire=ARGUMENT),
        text('category_key', null=True),
        text('category_id', null=True),
        text('currency_code'),
        integer('amount_minor'),
        integer('rate_micros', null=True, wire=wire(form='big')),
        text('note', null=True),
        text('spent_on'),
        boolean('from_drawer', default=False),
        text('shift_id', null=True),
        text('user_id', null=True),
        time('voided_at', null=True, wire=PULL_ONLY),
        text('voided_by_user_id', null=True, wire=PULL_ONLY),
        text('void_reason_key', null=True, wire=PULL_ONLY),
        text('void_note', null=True, wire=PULL_ONLY),
        integer('sync_seq', default=0, wire=SEQUENCE),
        time('created_at'),
        time('updated_at', wire=wire(push=False, absent_from='created_at')),
    ], sync=[synced('expenses', None), synced('expenseVoids', None)]),
]
