"""Tables of this area (see schema.py for the order and README.md for the format)."""

from schema_dsl import *

TABLES = [
    # A store is pulled with its organisation; the values the server may leave out default to
    # what a store of the cloud service starts with.
    table('stores', row='StoreRow', wire='pull', columns=[
        text('id'),
        text('organization_id', wire=wire(pull=False)),  # the organisation's own id first
        text('organization_name', default='', wire=wire(pull=False)),
        text('name', wire=wire(absent='')),
        text('business_type_key', default='SUPERMARKET'),
        text('country_code', default='IQ'),
        text('timezone', default='Asia/Baghdad'),
        text('display_locale', default='ar'),
        text('phone', null=True),
        text('address', null=True),
        text('primary_currency_code', wire=wire(absent='IQD')),
        integer('cash_rounding_step', default=250),
        text('tax_regime_key', default='NONE'),
        boolean('tax_enabled', default=False),
        text('vat_number', null=True),
        integer('default_tax_bp', default=0),
        boolean('tax_inclusive', default=False, wire=wire(absent=True)),
        i18n('receipt_header_i18n', default='{}'),
        i18n('receipt_footer_i18n', default='{}'),
        integer('receipt_width_mm', default=80),
        text('invoice_prefix', default='INV'),
        text('logo_path', null=True, wire=wire(pull=False)),  # only a bare name in our image folder
        json_map('settings', default='{}'),
        time('updated_at', wire=wire(pull=False)),  # the device's time when the record has none
        boolean('credit_sales_enabled', default=False, since=7, wire=wire(absent=True)),
        boolean('reservations_enabled', default=False, since=9),
        boolean('shifts_enabled', default=False, since=9, wire=wire(absent=True)),
        # One of the known modes, and the fee's switch under its older key first.
        text('cash_rounding_mode', default='up', since=10, wire=wire(pull=False)),
        boolean('service_fee_enabled', default=False, since=10, wire=wire(pull=False)),
        integer('service_fee_bp', default=1000, since=10),
        text('service_fee_mode', default='percent', since=13, wire=wire(pull=False)),
        integer('service_fee_fixed_minor', default=0, since=13),
        boolean('kitchen_print_enabled', default=False, since=11),
        print_stations('print_stations', default='[]', since=11),
        boolean('pickup_enabled', default=False, since=11),
        boolean('delivery_enabled', default=False, since=11),
        boolean('catalog_backup_enabled', default=True, since=22),
        boolean('customers_enabled', default=True, since=17),
        boolean('expenses_enabled', default=True, since=17),
        boolean('payroll_enabled', default=True, since=17),
        boolean('cashier_expenses_allowed', default=False, since=17),
        boolean('pharmacy_fields_enabled', default=False, since=21),
        boolean('custom_amount_enabled', default=True, since=22),
    ], sync=synced('store', 'syncKindStore', counted=False)),
    table('currencies', row='CurrencyRow', key=['code'], wire='pull', pull_name='currencyFromPull', columns=[
        text('code'),
        text('symbol', wire=wire(absent='')),
        integer('minor_units', default=2),
        integer('rounding_step_minor', default=1),
        i18n('name_i18n', default='{}'),
    ]),
    table('store_currencies', row='StoreCurrencyRow', key=['store_id', 'currency_code'], wire='pull',
          pull_name='storeCurrencyFromPull', columns=[
        text('store_id', wire=ARGUMENT),
        text('currency_code'),
        boolean('is_primary', default=False),
        integer('display_order', default=100),
        boolean('is_active', default=True, since=8),
        time('updated_at', null=True, since=8, wire=wire(keep_absent=True)),
    ], sync=synced('storeCurrencies', 'syncKindCurrencies')),
    table('exchange_rates', row='ExchangeRateRow', wire=True, push_name='exchangeRateToPush',
          pull_name='exchangeRateFromPull', columns=[
        text('id'),
        text('store_id', wire=ARGUMENT),
        text('base_code'),
        text('quote_code'),
        integer('rate_micros', wire=wire(form='big')),
        time('effective_from'),
        time('effective_to', null=True, wire=PULL_ONLY),
        text('set_by_user_id', null=True, wire=wire(push=False, keep_absent=True)),
    ], sync=synced('exchangeRates', 'syncKindRates')),
    table('members', row='MemberRow', key=['user_id'], wire='pull', columns=[
        text('user_id'),
        text('store_id', wire=ARGUMENT),
        text('name', wire=wire(absent='')),
        text('role_key', wire=wire(absent='CASHIER')),
        text('pin_hash', null=True),
        boolean('is_active', default=True),
        text('locale', default='ar'),
        time('updated_at', wire=ARGUMENT),  # the time of the pull
        boolean('pin_only', default=False, since=3, wire=wire(keep_absent=True)),
        discount_policy('discount_policy', null=True, since=4, wire=wire(keep_absent=True)),
        boolean('without_pin', default=False, since=9, wire=wire(pull=False)),  # read as "pinRequired"
    ], sync=[synced('members', 'syncKindMembers'), synced('memberPins', 'syncKindPins')]),
    table('terminals', row='TerminalRow', wire='pull', columns=[
        text('id'),
        text('name', wire=wire(absent='')),
    ]),
]
