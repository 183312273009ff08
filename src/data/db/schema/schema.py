"""The whole local schema: the table groups in creation order and the indexes.

Creation, wipe and the historic schemas of older versions all follow the order of
TABLE_ORDER, then INDEXES. A table or column carries `since`, the first schema
version that had it; the generator derives every older schema from that.
"""

from schema_dsl import index

SCHEMA_VERSION = 22

GROUPS = [
    'store_tables', 'catalog_tables', 'stock_tables', 'customer_tables', 'shift_tables',
    'order_tables', 'local_tables', 'restaurant_tables', 'payroll_tables', 'expense_tables',
    'promotion_tables',
]

TABLE_ORDER = [
    'stores', 'currencies', 'store_currencies', 'exchange_rates', 'members', 'terminals',
    'categories', 'brands', 'store_units', 'products', 'product_prices', 'product_barcodes',
    'stock_lots', 'stock_movements', 'customers', 'customer_statuses', 'customer_ledger_entries',
    'cashier_shifts', 'shift_cash_counts', 'orders', 'order_items', 'order_payments', 'order_voids',
    'kv', 'outbox', 'held_carts', 'service_areas', 'restaurant_tables', 'area_fixtures',
    'reservations', 'table_rounds', 'table_line_changes', 'employees', 'employee_advances',
    'salary_payouts', 'expense_categories', 'expenses', 'promotions', 'promotion_items',
    'promotion_codes',
]

# The synced kinds (declared with their tables) in push order: the order of the push body,
# so that what a record refers to goes out before it (an area before its tables, a store's
# units before its products).
SYNC_ORDER = [
    'store', 'storeCurrencies', 'members', 'floorPlan', 'categories', 'brands', 'storeUnits', 'products',
    'promotions', 'promotionCodes', 'customerStatuses', 'customers', 'exchangeRates', 'memberPins',
    'cashierShifts', 'orders', 'tableRounds', 'tableLineChanges', 'tableSettlements', 'kitchenDone', 'voids',
    'customerLedgerEntries', 'stockLots', 'stockMovements', 'reservations', 'employees', 'employeeAdvances',
    'salaryPayouts', 'expenseCategories', 'expenses', 'expenseVoids',
]

INDEXES = [
    index('idx_exchange_rates_pair', 'exchange_rates', ['store_id', 'base_code', 'quote_code', 'effective_from']),
    index('idx_categories_store', 'categories', ['store_id', 'deleted_at']),
    index('idx_store_units_store', 'store_units', ['store_id'], since=21),
    index('idx_products_store_barcode', 'products', ['store_id', 'barcode']),
    index('idx_products_name_search', 'products', ['name_search']),
    index('idx_products_store_category', 'products', ['store_id', 'category_id']),
    index('idx_products_sku', 'products', ['sku']),
    index('idx_product_barcodes_barcode', 'product_barcodes', ['barcode']),
    index('idx_stock_lots_product', 'stock_lots', ['product_id', 'expiry_date']),
    index('idx_stock_movements_product', 'stock_movements', ['product_id']),
    index('idx_stock_movements_ref', 'stock_movements', ['ref_id']),
    index('idx_customers_store', 'customers', ['store_id', 'deleted_at']),
    index('idx_customers_search', 'customers', ['search_text']),
    index('idx_customer_statuses_sort', 'customer_statuses', ['store_id', 'sort_order'], since=20),
    index('idx_ledger_customer', 'customer_ledger_entries', ['customer_id', 'created_at']),
    index('idx_ledger_ref', 'customer_ledger_entries', ['ref_id']),
    index('idx_shifts_status', 'cashier_shifts', ['status_key', 'opened_at']),
    index('idx_orders_store_created', 'orders', ['store_id', 'created_at']),
    index('idx_orders_invoice', 'orders', ['invoice_number']),
    index('idx_orders_customer', 'orders', ['customer_id']),
    index('idx_orders_shift', 'orders', ['shift_id']),
    index('idx_order_items_order', 'order_items', ['order_id']),
    index('idx_order_payments_order', 'order_payments', ['order_id']),
    index('idx_outbox_batch', 'outbox', ['batch_id']),
    index('idx_restaurant_tables_area', 'restaurant_tables', ['area_id'], since=9),
    index('idx_area_fixtures_area', 'area_fixtures', ['area_id'], since=9),
    index('idx_reservations_table_starts', 'reservations', ['table_id', 'starts_at'], since=9),
    index('idx_table_rounds_order', 'table_rounds', ['order_id'], since=9),
    index('idx_employees_store', 'employees', ['store_id', 'deleted_at'], since=16),
    index('idx_advances_employee', 'employee_advances', ['employee_id', 'created_at'], since=16),
    index('idx_payouts_employee_month', 'salary_payouts', ['employee_id', 'month_year'], since=16),
    index('idx_expenses_spent', 'expenses', ['store_id', 'spent_on'], since=17),
    index('idx_expenses_shift', 'expenses', ['shift_id'], since=17),
    index('idx_promotion_items_product', 'promotion_items', ['product_id'], since=18),
    index('idx_promotion_codes_code', 'promotion_codes', ['code'], since=19),
    index('idx_promotion_codes_promotion', 'promotion_codes', ['promotion_id'], since=19),
]
