"""Tables of this area (see schema.py for the order and README.md for the format)."""

from schema_dsl import *

TABLES = [
    table('kv', row='KvRow', info='KvEntriesTable', getter='kvEntries', key=['key'], columns=[
        text('key'),
        text('value'),
    ]),
    table('outbox', row='OutboxRow', columns=[
        integer('id', autoincrement=True),
        text('kind'),
        text('entity_id'),
        time('created_at'),
        text('batch_id', null=True),
        integer('attempts', default=0),
        text('last_error', null=True),
        text('rejected_reason', null=True),
        boolean('dirty_again', default=False),
        text('actor_user_id', null=True, since=2),
    ], unique=[['kind', 'entity_id']]),
    table('held_carts', row='HeldCartRow', columns=[
        text('id'),
        text('label', null=True),
        text('user_id', null=True),
        json_map('payload', default='{}'),
        time('created_at'),
        time('updated_at'),
    ]),
]
