"""Building blocks of the schema description (src/data/db/schema/*.py).

A description file holds TABLES, a list of table(...) entries; each column is made by
one of the kind functions below. The generator (generate_schema.py) turns them into
the C++ row, companion and table types and the SQL texts.
"""


def camel_case(name, upper_first=False):
    """The one snake_case to camelCase rule of the schema: order_items gives orderItems, or
    OrderItems with upper_first; used for fields, getters, type names and the helper names
    of a column kind."""
    parts = name.split('_')
    head = parts[0][:1].upper() + parts[0][1:] if upper_first else parts[0]
    return head + ''.join(p[:1].upper() + p[1:] for p in parts[1:])


KINDS = {
    # kind: (SQL type, C++ type, converter)
    'text': ('TEXT', 'QString', 'none'),
    'integer': ('INTEGER', 'int64_t', 'none'),
    'boolean': ('INTEGER', 'bool', 'none'),
    'time': ('INTEGER', 'QDateTime', 'utcMillis'),
    'json_map': ('TEXT', 'JsonMap', 'jsonMap'),
    'i18n': ('TEXT', 'I18nMap', 'i18n'),
    'print_stations': ('TEXT', 'PrintStations', 'printStations'),
    'discount_policy': ('TEXT', 'DiscountPolicy', 'discountPolicy'),
    'fulfillment': ('TEXT', 'Fulfillment', 'fulfillment'),
}


class Wire:
    """How a column travels in the sync records of its table, where that differs from the
    plain form of its kind (text as text, integers as numbers, times as ISO text in UTC, null
    as JSON null, the camelCase field as the key).

    key: the record's key for the column.
    form: 'big' (an integer written as decimal text, read from a number or text) or 'milli'
        (thousandths written as "1.500").
    push, pull: whether the column is written into a pushed record, read from a pulled one.
    absent: what a pull takes for a NOT NULL column when the record has no value; by default
        the column's default, else 0 or false for integers and booleans, while a text or a
        quantity must be in the record.
    absent_from: a time read from the named column when the record has none.
    keep_absent: a record without the key leaves the column alone (the slot stays absent);
        with the key, null clears it.
    omit_null: a null value leaves the key out of a pushed record instead of writing null.
    argument: not in the record at all; the pull takes the value from its caller (the page's
        store, the id of the record a line belongs to).
    """

    OPTIONS = {'key': None, 'form': None, 'push': True, 'pull': True, 'absent': None, 'absent_from': None,
               'keep_absent': False, 'omit_null': False, 'argument': False}

    def __init__(self, **options):
        unknown = set(options) - set(self.OPTIONS)
        if unknown:
            raise ValueError('unknown wire options %s' % sorted(unknown))
        if options.get('form') not in (None, 'big', 'milli'):
            raise ValueError('unknown wire form %s' % options['form'])
        for name, default in self.OPTIONS.items():
            setattr(self, name, options.get(name, default))
        if self.argument:
            self.push = self.pull = False


def wire(**options):
    return Wire(**options)


OFF_WIRE = Wire(push=False, pull=False)  # never in a sync record (search texts, local states)
ARGUMENT = Wire(argument=True)  # given to the pull by its caller (store ids, parent ids)
PULL_ONLY = Wire(push=False)  # the server's to give (void details, links it sets)
SEQUENCE = Wire(push=False, form='big')  # the server's sequence number of the record


class Column:
    def __init__(self, kind, name, null=False, default=None, since=1, references=None, autoincrement=False,
                 wire=None):
        if kind not in KINDS:
            raise ValueError('unknown column kind ' + kind)
        if kind in ('discount_policy', 'fulfillment'):
            null = True  # these converters carry "none" themselves
        self.kind = kind
        self.name = name
        self.null = null
        self.default = default
        self.since = since
        self.references = references
        self.autoincrement = autoincrement
        self.wire = wire or Wire()

    @property
    def field(self):
        return camel_case(self.name)

    @property
    def wire_key(self):
        return self.wire.key or self.field

    @property
    def sql_type(self):
        return KINDS[self.kind][0]

    @property
    def converter(self):
        return KINDS[self.kind][2]

    @property
    def required_on_insert(self):
        return not self.null and self.default is None and not self.autoincrement

    def default_literal(self):
        if self.default is None:
            return None
        if isinstance(self.default, bool):
            return '1' if self.default else '0'
        if isinstance(self.default, int):
            return str(self.default)
        return "'" + str(self.default).replace("'", "''") + "'"

    def constraint(self):
        if self.kind == 'boolean':
            return 'CHECK ("%s" IN (0, 1))' % self.name
        if self.references:
            return 'REFERENCES %s (id) ON DELETE CASCADE' % self.references
        if self.autoincrement:
            return 'PRIMARY KEY AUTOINCREMENT'
        return None

    def definition(self):
        text = '"%s" %s %s' % (self.name, self.sql_type, 'NULL' if self.null else 'NOT NULL')
        if self.default is not None:
            text += ' DEFAULT ' + self.default_literal()
        if self.constraint():
            text += ' ' + self.constraint()
        return text


def _kind(kind):
    def make(name, **options):
        return Column(kind, name, **options)
    make.__name__ = kind
    return make


text = _kind('text')
integer = _kind('integer')
boolean = _kind('boolean')
time = _kind('time')
json_map = _kind('json_map')
i18n = _kind('i18n')
print_stations = _kind('print_stations')
discount_policy = _kind('discount_policy')
fulfillment = _kind('fulfillment')


class Synced:
    """A kind of entity that travels to the cloud service: its rows go into the outbox under
    the kind's name and out as records of that name in the push body.

    kind: the name in the outbox, in the push body and in the pulled pages; peers and stored
        files rely on it, so it never changes.
    children: the tables whose rows travel inside the entity's record (a product's prices and
        barcodes), or beside it in the same kind (the tables of a floor plan).
    actor: the records go out only under an acting member.
    count_text: the message that names a number of the kind's waiting entities on the sync
        screen (syncKindOrders), or None where the number stands alone; with counted=False
        the message takes no number (there is one store).
    """

    def __init__(self, kind, count_text, children=(), actor=True, counted=True):
        if not kind[:1].islower() or not kind.isalnum():
            raise ValueError('synced kind %r: a lowerCamelCase name' % kind)
        self.kind = kind
        self.children = list(children)
        self.actor = actor
        self.count_text = count_text
        self.counted = counted

    @property
    def loader(self):
        return 'load' + self.kind[:1].upper() + self.kind[1:]


def synced(kind, count_text, **options):
    return Synced(kind, count_text, **options)


class Table:
    def __init__(self, name, row, columns, key=None, unique=(), since=1, info=None, getter=None, companion=None,
                 wire=False, push_name=None, pull_name=None, pull_first=(), sync=()):
        self.name = name
        # The synced kinds whose entity lives in this table (a table can carry more than one:
        # a member and its PIN travel apart).
        self.sync = [sync] if isinstance(sync, Synced) else list(sync)
        if wire not in (False, True, 'push', 'pull'):
            raise ValueError('%s: wire is True, False, push or pull' % name)
        self.wire = wire  # whether (or which way) the table's rows travel in sync records
        self.row = row
        self.columns = list(columns)
        self.key = list(key) if key is not None else ['id']
        self.unique = [list(u) for u in unique]
        self.since = since
        self.info = info or camel_case(name, upper_first=True) + 'Table'
        self.companion = companion or self.info[:-len('Table')] + 'Companion'
        self.getter = getter or camel_case(name)
        # The codecs' names: the records' own names where the columns are the whole record.
        self.push_name = push_name or self.getter + 'ToWire'
        self.pull_name = pull_name or self.getter + 'FromWire'
        # Columns a pull reads before the others, so that a record lacking several fails on them.
        self.pull_first = list(pull_first)
        names = [c.name for c in self.columns]
        for k in self.key + [c for u in self.unique for c in u]:
            if k not in names:
                raise ValueError('%s: key column %s is not declared' % (name, k))
        for c in self.columns:
            if c.since < since:
                c.since = since

    @property
    def has_autoincrement(self):
        return any(c.autoincrement for c in self.columns)

    def create_sql(self, version=None):
        cols = [c for c in self.columns if version is None or c.since <= version]
        parts = [c.definition() for c in cols]
        text = 'CREATE TABLE IF NOT EXISTS "%s" (' % self.name + ', '.join(parts)
        if not self.has_autoincrement:
            text += ', PRIMARY KEY (' + ', '.join('"%s"' % k for k in self.key) + ')'
        for u in self.unique:
            text += ', UNIQUE (' + ', '.join('"%s"' % k for k in u) + ')'
        return text + ');'

    def add_column_sql(self, column):
        return 'ALTER TABLE "%s" ADD COLUMN %s;' % (self.name, column.definition())


def table(name, row, columns, **options):
    return Table(name, row, columns, **options)


class Index:
    def __init__(self, name, table, columns, since=1):
        self.name = name
        self.table = table
        self.columns = list(columns)
        self.since = since

    def create_sql(self):
        return 'CREATE INDEX %s ON %s (%s)' % (self.name, self.table, ', '.join(self.columns))


def index(name, table, columns, since=1):
    return Index(name, table, columns, since)
