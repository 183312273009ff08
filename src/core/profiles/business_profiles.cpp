/*
 * Holds the built-in trades as two constant tables and serves them as BusinessProfile objects. On
 * first use buildProfiles turns each ProfileRow into a profile, splits its unit and module lists
 * and attaches the CategoryRow entries whose type equals the profile's key. The result is kept in
 * one static vector that is not changed afterwards, and the lookups return references or pointers
 * into it. Row order matters: the first profile is the fallback for a missing or unknown key.
 */
#include "core/profiles/business_profiles.h"

#include <QStringList>

namespace tarlex {

namespace {

// One row per trade; the texts are UTF-8. Units are separated by blanks, modules by commas.
struct ProfileRow {
    // Links the two tables: a category belongs to the trade whose key equals its type, letter case
    // included. If a key is changed in one table only, the profile ends up without categories and
    // no error tells of it.
    const char* key;
    const char* icon;
    // In each row this is also the first entry of units. The two columns are copied separately and
    // not compared, so a default that is absent from the list would go unnoticed.
    const char* defaultUnit;
    // Becomes a list in the order written here; "kg g piece" gives three units with kg first. A
    // unit name therefore cannot contain a blank.
    const char* units;
    PosLayout layout;
    // Takes the names that modulesOf knows, with no blank after the comma. An empty text means
    // that the trade uses none of the modules.
    const char* modules;
    // The five label columns follow the parameter order of fiveLanguages. They all have the same
    // type, so two swapped texts still compile and only show up as a label in the wrong language.
    const char* ar;
    const char* ckb;
    const char* kmr;
    const char* en;
    const char* de;
    // The hints repeat the language order of the labels, so both groups can be passed to
    // fiveLanguages in the same way.
    const char* hintAr;
    const char* hintCkb;
    const char* hintKmr;
    const char* hintEn;
    const char* hintDe;
};

// The texts run en, ar, ckb, de here, but ar, ckb, kmr, en, de in ProfileRow. A row written in the
// other table's order compiles just as well, so check the order when adding one.
struct CategoryRow {
    // Must equal the key of a ProfileRow. A row whose type matches no key is skipped for every
    // profile and never appears in the result.
    const char* type;
    // Unique only within a trade: "drinks" occurs under SUPERMARKET, RESTAURANT and BAKERY. Code
    // that handles categories of several trades needs the trade's key as well.
    const char* key;
    // Copied unchecked into ProfileCategory::colorCode, so the form promised there depends on what
    // is typed in the rows.
    const char* color;
    const char* en;
    const char* ar;
    const char* ckb;
    const char* de;
};

// The rows hold only pointers to string literals and enum values, so the table is a compile-time
// constant; QString objects are first made in buildProfiles. The order is that of
// businessProfiles(), and SUPERMARKET, being first, is what profileFor falls back to. Putting
// another row before it changes that default.
constexpr ProfileRow kProfiles[] = {
    { "SUPERMARKET", "ShoppingCart", "piece", "piece kg g liter ml pack dozen tray bag bottle", PosLayout::grid,
        "scale", "سوبرماركت", "سوپەرمارکێت", "سوپەرمارکێت", "Supermarket", "Supermarkt", "باركود وشبكة سريعة وميزان",
        "بارکۆد، تۆڕی خێرا، تەرازوو", "بارکۆد، تۆڕا بلەز، تەرازی", "Barcodes, quick grid, scale",
        "Barcodes, schnelles Raster, Waage" },
    { "PHARMACY", "Pill", "smallbox",
        "smallbox strip tablet capsule bottle tube ampoule vial sachet suppository syringe spray pen piece ml g",
        PosLayout::search, "lots", "صيدلية", "دەرمانخانە", "دەرمانخانە", "Pharmacy", "Apotheke",
        "بحث بالاسم، رقم تشغيلة وتاريخ انتهاء", "گەڕان بە ناو، ژمارەی وەجبە و بەسەرچوون",
        "لێگەڕیان ب ناڤی، ژمارا وەجبێ و دەمێ بسەرڤەچوونێ", "Search first, batch and expiry",
        "Suche zuerst, Charge und Verfall" },
    { "RETAIL", "Shirt", "piece", "piece pair set dozen pack bag roll meter", PosLayout::grid, "variants",
        "محل / بوتيك", "دوکان", "دوکان / بوتیک", "Shop / Boutique", "Laden / Boutique", "مقاسات وألوان لكل صنف",
        "قەبارە و ڕەنگ بۆ هەر کاڵایەک", "قەبارە و ڕەنگ بۆ هەر کاڵایەکێ", "Sizes and colours per item",
        "Größen und Farben je Artikel" },
    { "RESTAURANT", "UtensilsCrossed", "piece", "piece portion plate meal skewer kg", PosLayout::grid, "tables,kitchen",
        "مطعم", "چێشتخانە", "خوارنگەه", "Restaurant", "Restaurant", "طاولات وحساب مفتوح وبون المطبخ",
        "مێز، حسابی کراوە، پسوولەی چێشتخانە", "مێز، حسابێ ڤەکری، پسوولا خوارنگەهێ",
        "Tables, open bills, kitchen ticket", "Tische, offene Rechnungen, Küchenbon" },
    { "CAFE", "Coffee", "piece", "piece cup glass pot hookah kg", PosLayout::grid, "tables,kitchen", "مقهى", "قاوەخانە",
        "کافێ", "Café", "Café", "شبكة سريعة، هنا أو سفري", "تۆڕی خێرا، لێرە یان بۆ دەرەوە",
        "تۆڕا بلەز، ل ڤێرێ یان بۆ دەرڤە", "Quick grid, here or to go", "Schnelles Raster, hier oder zum Mitnehmen" },
    { "BAKERY", "Croissant", "piece", "piece kg bundle dozen tray smallbox", PosLayout::grid, "lots,scale", "مخبز",
        "نانەواخانە", "نانەواخانە", "Bakery", "Bäckerei", "بضاعة اليوم ووزن", "کاڵای ڕۆژانە و کێش",
        "کاڵایێ ڕۆژانە و کێش", "Daily goods and weight", "Tagesware und Gewicht" },
    { "ELECTRONICS", "Smartphone", "piece", "piece set pair smallbox meter", PosLayout::search, "variants,serials",
        "إلكترونيات", "ئەلیکترۆنیات", "ئەلیکترۆنیات", "Electronics", "Elektronik", "رقم تسلسلي وكفالة على الوصل",
        "ژمارەی زنجیرەیی و گەرەنتی", "ژمارا زنجیرەیی و گەرەنتی", "Serial number and warranty",
        "Seriennummer und Garantie" },
    { "SERVICE", "Wrench", "piece", "piece hour set", PosLayout::search, "", "خدمات", "خزمەتگوزاری", "خزمەتگوزاری",
        "Services", "Dienstleistung", "أعمال وإصلاح بدل بضاعة", "کار و چاککردنەوە لە جیاتی کاڵا",
        "کار و چاککرن ل جهێ کاڵای", "Jobs and repairs instead of goods", "Aufträge und Reparaturen statt Waren" },
    { "PRINTING", "Printer", "piece", "piece sheet meter roll set hour", PosLayout::search, "", "مطبعة", "چاپخانە",
        "چاپخانە", "Print shop", "Druckerei", "طباعة بالورقة والمتر وساعة تصميم", "چاپ بە پەڕە، مەتر و کاتژمێری دیزاین",
        "چاپ ب پەڕێ، مەتر و دەمژمێرا دیزاینێ", "Printing by sheet, metre and design hour",
        "Druck nach Blatt, Meter und Designstunde" },
    { "BUTCHER", "Beef", "kg", "kg g piece", PosLayout::grid, "scale", "ملحمة", "قەسابخانە", "قەسابخانە", "Butcher",
        "Metzgerei", "وزن بالكيلو وميزان", "کێشان بە کیلۆ، تەرازوو", "کێشان ب کیلۆیێ، تەرازی",
        "Weighed by the kilo, scale", "Nach Kilo gewogen, Waage" },
    { "HARDWARE", "Hammer", "piece", "piece meter kg smallbox set pair roll", PosLayout::search, "", "خردوات وأدوات",
        "کەلوپەلی ئاسن و ئامێر", "کەلوپەلێن ئاسنی و ئامێر", "Hardware & tools", "Werkzeug & Baubedarf",
        "بحث بالاسم، بالقطعة والمتر والكيلو والعلبة", "گەڕان بە ناو، بە دانە، مەتر، کیلۆ و قوتوو",
        "لێگەڕیان ب ناڤی، ب دانە، مەتر، کیلۆ و قوتی", "Search first, by piece, metre, kilo or box",
        "Suche zuerst, nach Stück, Meter, Kilo oder Schachtel" },
    { "FABRIC", "Scissors", "meter", "meter piece roll set", PosLayout::grid, "", "أقمشة", "قوماش", "قوماش",
        "Fabric shop", "Stoffe", "بيع بالمتر وبالطاقة", "فرۆشتن بە مەتر و تۆپ", "فرۆتن ب مەتر و تۆپ",
        "Sold by the metre or roll", "Verkauf nach Meter oder Rolle" },
    { "PERFUME", "SprayCan", "piece", "piece ml bottle", PosLayout::grid, "", "عطور ومستحضرات تجميل", "بۆن و ماکیاج",
        "بۆن و جوانکاری", "Perfume & cosmetics", "Parfüm & Kosmetik", "عطور بالقطعة وبالمل", "بۆن بە دانە و مل",
        "بێهن ب دانە و مل", "Fragrance by piece or ml", "Düfte nach Stück oder ml" },
    { "STATIONERY", "BookOpen", "piece", "piece dozen pack set smallbox", PosLayout::grid, "", "قرطاسية ومكتبة",
        "کتێبخانە و پێداویستی نووسین", "کتێبخانە و پێداویستیێن نڤیسینێ", "Stationery & books", "Schreibwaren & Bücher",
        "قرطاسية وكتب بالقطعة والدزينة", "پێداویستی نووسین و کتێب بە دانە و دەرزەن",
        "پێدڤیێن نڤیسینێ و پەرتووک ب دانە و دەرزەن", "Stationery and books by piece or dozen",
        "Schreibwaren und Bücher nach Stück oder Dutzend" },
    { "MOBILE", "TabletSmartphone", "piece", "piece set pair", PosLayout::search, "serials", "موبايلات وإكسسوارات",
        "مۆبایل و ئێکسسوار", "مۆبایل و ئێکسسوار", "Mobiles & accessories", "Handys & Zubehör",
        "هواتف برقم تسلسلي وإكسسوارات", "مۆبایل بە ژمارەی زنجیرەیی و ئێکسسوار", "مۆبایل ب ژمارا زنجیرەیی و ئێکسسوار",
        "Phones with serial number, plus accessories", "Handys mit Seriennummer, dazu Zubehör" },
};

// The order of the rows within a trade is the order of the profile's categories. The trades
// themselves need not follow the order of kProfiles, since buildProfiles searches the whole table
// for each profile; grouping them only helps the reader.
constexpr CategoryRow kCategories[] = {
    { "SUPERMARKET", "food", "#1E40AF", "Groceries", "مواد غذائية", "خۆراک", "Lebensmittel" },
    { "SUPERMARKET", "produce", "#059669", "Produce", "خضار وفواكه", "میوە و سەوزە", "Obst & Gemüse" },
    { "SUPERMARKET", "drinks", "#3B82F6", "Drinks", "مشروبات", "خواردنەوە", "Getränke" },
    { "SUPERMARKET", "dairy", "#F59E0B", "Dairy", "ألبان", "شیرەمەنی", "Milchprodukte" },
    { "SUPERMARKET", "bakery", "#D97706", "Bakery", "مخبوزات", "نان و کێک", "Backwaren" },
    { "SUPERMARKET", "clean", "#06B6D4", "Cleaning", "منظفات", "پاککەرەوە", "Reinigung" },
    { "SUPERMARKET", "sweets", "#EC4899", "Sweets", "حلويات", "شیرینی", "Süßwaren" },
    { "SUPERMARKET", "misc", "#64748B", "Misc", "متنوعات", "جۆراوجۆر", "Sonstiges" },
    { "PHARMACY", "medicine", "#1E40AF", "Medicines", "أدوية", "دەرمان", "Arzneimittel" },
    { "PHARMACY", "painkiller", "#DC2626", "Painkillers", "مسكنات", "ئازارشکێن", "Schmerzmittel" },
    { "PHARMACY", "antibiotic", "#7C3AED", "Antibiotics", "مضادات حيوية", "دژەبەکتریا", "Antibiotika" },
    { "PHARMACY", "vitamin", "#F59E0B", "Vitamins", "فيتامينات", "ڤیتامین", "Vitamine" },
    { "PHARMACY", "baby", "#EC4899", "Baby & milk", "أطفال وحليب", "منداڵ و شیر", "Baby & Milch" },
    { "PHARMACY", "care", "#06B6D4", "Personal care", "عناية شخصية", "چاودێری کەسی", "Körperpflege" },
    { "PHARMACY", "cosmetics", "#F472B6", "Cosmetics", "مستحضرات تجميل", "ماکیاج", "Kosmetik" },
    { "PHARMACY", "supplies", "#64748B", "Medical supplies", "مستلزمات طبية", "پێداویستی پزیشکی", "Medizinbedarf" },
    { "RETAIL", "men", "#1E40AF", "Menswear", "ملابس رجالية", "جلی پیاوان", "Herrenmode" },
    { "RETAIL", "women", "#EC4899", "Womenswear", "ملابس نسائية", "جلی ئافرەتان", "Damenmode" },
    { "RETAIL", "kids", "#F59E0B", "Kidswear", "ملابس أطفال", "جلی منداڵان", "Kindermode" },
    { "RETAIL", "shoes", "#7C3AED", "Shoes", "أحذية", "پێڵاو", "Schuhe" },
    { "RETAIL", "bags", "#059669", "Bags", "حقائب", "جانتا", "Taschen" },
    { "RETAIL", "accessories", "#64748B", "Accessories", "إكسسوارات", "ئێکسسوار", "Accessoires" },
    { "RESTAURANT", "starters", "#059669", "Starters", "مقبلات", "پێشخواردن", "Vorspeisen" },
    { "RESTAURANT", "mains", "#1E40AF", "Main dishes", "أطباق رئيسية", "خواردنی سەرەکی", "Hauptgerichte" },
    { "RESTAURANT", "grill", "#DC2626", "Grills", "مشاوي", "برژاو", "Grillgerichte" },
    { "RESTAURANT", "salads", "#84CC16", "Salads", "سلطات", "زەڵاتە", "Salate" },
    { "RESTAURANT", "drinks", "#3B82F6", "Drinks", "مشروبات", "خواردنەوە", "Getränke" },
    { "RESTAURANT", "desserts", "#EC4899", "Desserts", "حلويات", "شیرینی", "Desserts" },
    { "CAFE", "coffee", "#78350F", "Coffee", "قهوة", "قاوە", "Kaffee" },
    { "CAFE", "tea", "#D97706", "Tea", "شاي", "چا", "Tee" },
    { "CAFE", "cold", "#06B6D4", "Cold drinks", "مشروبات باردة", "خواردنەوەی سارد", "Kalte Getränke" },
    { "CAFE", "juice", "#F59E0B", "Juices", "عصائر", "شەربەت", "Säfte" },
    { "CAFE", "snacks", "#1E40AF", "Sandwiches", "سندويشات", "ساندویچ", "Sandwiches" },
    { "CAFE", "sweets", "#EC4899", "Sweets", "حلويات", "شیرینی", "Süßes" },
    { "BAKERY", "bread", "#D97706", "Bread", "خبز", "نان", "Brot" },
    { "BAKERY", "pastry", "#F59E0B", "Pastries", "معجنات", "هەویرکاری", "Gebäck" },
    { "BAKERY", "cake", "#EC4899", "Cakes", "كيك", "کێک", "Kuchen" },
    { "BAKERY", "sweets", "#7C3AED", "Sweets", "حلويات", "شیرینی", "Süßes" },
    { "BAKERY", "drinks", "#3B82F6", "Drinks", "مشروبات", "خواردنەوە", "Getränke" },
    { "ELECTRONICS", "phones", "#1E40AF", "Phones", "هواتف", "مۆبایل", "Handys" },
    { "ELECTRONICS", "computers", "#7C3AED", "Computers", "حواسيب", "کۆمپیوتەر", "Computer" },
    { "ELECTRONICS", "audio", "#EC4899", "Audio", "صوتيات", "دەنگ", "Audio" },
    { "ELECTRONICS", "appliances", "#059669", "Appliances", "أجهزة منزلية", "ئامێری ماڵەوە", "Haushaltsgeräte" },
    { "ELECTRONICS", "accessories", "#06B6D4", "Accessories", "إكسسوارات", "ئێکسسوار", "Zubehör" },
    { "ELECTRONICS", "parts", "#64748B", "Parts", "قطع غيار", "پارچەی یەدەگ", "Ersatzteile" },
    { "SERVICE", "services", "#1E40AF", "Services", "خدمات", "خزمەتگوزاری", "Dienstleistungen" },
    { "SERVICE", "repairs", "#D97706", "Repairs", "إصلاح", "چاککردنەوە", "Reparaturen" },
    { "SERVICE", "parts", "#64748B", "Parts", "قطع غيار", "پارچەی یەدەگ", "Ersatzteile" },
    { "SERVICE", "subscriptions", "#059669", "Subscriptions", "اشتراكات", "بەشداریکردن", "Abonnements" },
    { "PRINTING", "print", "#1E40AF", "Printing", "طباعة", "چاپ", "Druck" },
    { "PRINTING", "flex", "#DC2626", "Flex & banners", "فلكس وبانر", "فلێکس و بانەر", "Flex & Banner" },
    { "PRINTING", "cards", "#7C3AED", "Cards", "كروت", "کارت", "Karten" },
    { "PRINTING", "stickers", "#F59E0B", "Stickers", "ملصقات", "ستیکەر", "Aufkleber" },
    { "PRINTING", "design", "#EC4899", "Design", "تصميم", "دیزاین", "Gestaltung" },
    { "PRINTING", "packaging", "#059669", "Packaging", "تغليف", "پاکێجکردن", "Verpackung" },
    { "PRINTING", "stationery", "#06B6D4", "Stationery", "قرطاسية", "پێداویستی نووسین", "Schreibwaren" },
    { "PRINTING", "misc", "#64748B", "Misc", "متنوعات", "جۆراوجۆر", "Sonstiges" },
    { "BUTCHER", "lamb", "#DC2626", "Lamb", "لحم غنم", "گۆشتی مەڕ", "Lamm" },
    { "BUTCHER", "beef", "#9F1239", "Beef", "لحم بقر", "گۆشتی مانگا", "Rind" },
    { "BUTCHER", "chicken", "#F59E0B", "Chicken", "دجاج", "مریشک", "Hähnchen" },
    { "BUTCHER", "fish", "#3B82F6", "Fish", "أسماك", "ماسی", "Fisch" },
    { "BUTCHER", "minced", "#EA580C", "Minced meat", "مفروم", "قیمە", "Hackfleisch" },
    { "BUTCHER", "processed", "#7C3AED", "Processed", "مصنعات", "گۆشتی ئامادەکراو", "Wurstwaren" },
    { "BUTCHER", "offal", "#059669", "Liver & offal", "معلاق وكبدة", "جگەر و ناوپۆشە", "Leber & Innereien" },
    { "BUTCHER", "misc", "#64748B", "Misc", "متنوعات", "جۆراوجۆر", "Sonstiges" },
    { "HARDWARE", "hand", "#1E40AF", "Hand tools", "أدوات يدوية", "ئامێری دەستی", "Handwerkzeug" },
    { "HARDWARE", "electrical", "#F59E0B", "Electrical", "كهربائيات", "کەلوپەلی کارەبا", "Elektro" },
    { "HARDWARE", "plumbing", "#06B6D4", "Plumbing", "سباكة", "بۆری", "Sanitär" },
    { "HARDWARE", "paint", "#EC4899", "Paint", "دهانات", "بۆیە", "Farben" },
    { "HARDWARE", "fasteners", "#78350F", "Nails & screws", "مسامير وبراغي", "بزمار و بورغی", "Nägel & Schrauben" },
    { "HARDWARE", "power", "#DC2626", "Power tools", "عدة كهربائية", "ئامێری کارەبایی", "Elektrowerkzeug" },
    { "HARDWARE", "building", "#7C3AED", "Building & tiles", "بناء وسيراميك", "بیناسازی و کاشی", "Bau & Fliesen" },
    { "HARDWARE", "misc", "#64748B", "Misc", "متنوعات", "جۆراوجۆر", "Sonstiges" },
    { "FABRIC", "fabrics", "#1E40AF", "Fabrics", "أقمشة", "قوماش", "Stoffe" },
    { "FABRIC", "curtains", "#7C3AED", "Curtains", "ستائر", "پەردە", "Vorhänge" },
    { "FABRIC", "lining", "#06B6D4", "Linings", "بطانات", "ئاستەر", "Futterstoffe" },
    { "FABRIC", "threads", "#EC4899", "Threads", "خيوط", "دەزوو", "Garne" },
    { "FABRIC", "notions", "#F59E0B", "Sewing notions", "إكسسوار خياطة", "پێداویستی دوورمان", "Nähzubehör" },
    { "FABRIC", "ready", "#059669", "Ready-made", "جاهز", "ئامادە", "Konfektion" },
    { "FABRIC", "misc", "#64748B", "Misc", "متنوعات", "جۆراوجۆر", "Sonstiges" },
    { "PERFUME", "perfume", "#7C3AED", "Perfumes", "عطور", "بۆن", "Parfüms" },
    { "PERFUME", "makeup", "#EC4899", "Makeup", "مكياج", "ماکیاج", "Make-up" },
    { "PERFUME", "skin", "#06B6D4", "Skin care", "عناية بالبشرة", "چاودێری پێست", "Hautpflege" },
    { "PERFUME", "hair", "#D97706", "Hair care", "عناية بالشعر", "چاودێری قژ", "Haarpflege" },
    { "PERFUME", "nails", "#DC2626", "Nails", "أظافر", "نینۆک", "Nägel" },
    { "PERFUME", "accessories", "#1E40AF", "Accessories", "إكسسوار", "ئێکسسوار", "Accessoires" },
    { "PERFUME", "misc", "#64748B", "Misc", "متنوعات", "جۆراوجۆر", "Sonstiges" },
    { "STATIONERY", "stationery", "#1E40AF", "Stationery", "قرطاسية", "پێداویستی نووسین", "Schreibwaren" },
    { "STATIONERY", "school", "#F59E0B", "School", "مدرسي", "قوتابخانە", "Schulbedarf" },
    { "STATIONERY", "office", "#0EA5E9", "Office", "مكتبي", "نووسینگە", "Bürobedarf" },
    { "STATIONERY", "books", "#7C3AED", "Books", "كتب", "کتێب", "Bücher" },
    { "STATIONERY", "art", "#EC4899", "Art supplies", "فنون", "هونەر", "Künstlerbedarf" },
    { "STATIONERY", "toys", "#059669", "Educational toys", "ألعاب تعليمية", "یاری فێرکاری", "Lernspielzeug" },
    { "STATIONERY", "copy", "#06B6D4", "Printing & copying", "طباعة وتصوير", "چاپ و کۆپی", "Druck & Kopie" },
    { "STATIONERY", "misc", "#64748B", "Misc", "متنوعات", "جۆراوجۆر", "Sonstiges" },
    { "MOBILE", "phones", "#1E40AF", "Phones", "هواتف", "مۆبایل", "Handys" },
    { "MOBILE", "accessories", "#06B6D4", "Accessories", "إكسسوارات", "ئێکسسوار", "Zubehör" },
    { "MOBILE", "chargers", "#F59E0B", "Chargers", "شواحن", "شەحنکەر", "Ladegeräte" },
    { "MOBILE", "audio", "#EC4899", "Headphones", "سماعات", "بیستۆک", "Kopfhörer" },
    { "MOBILE", "cases", "#7C3AED", "Cases & protectors", "حمايات وكفرات", "بەرگ و پارێزەر", "Hüllen & Schutz" },
    { "MOBILE", "memory", "#059669", "Memory", "ذاكرات", "میمۆری", "Speicher" },
    { "MOBILE", "repair", "#DC2626", "Repair", "صيانة", "چاککردنەوە", "Reparatur" },
    { "MOBILE", "misc", "#64748B", "Misc", "متنوعات", "جۆراوجۆر", "Sonstiges" },
};

// Decodes as UTF-8 because the tables contain Arabic, Kurdish and German text; reading them as
// Latin-1 would garble every letter outside ASCII.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Turns a comma-separated list into flags: "tables,kitchen" sets those two and leaves the other
// four false. The order of the names does not matter, and a repeated name changes nothing.
ProfileModules modulesOf(const char* names)
{
    ProfileModules modules;
    // The parts are not trimmed: "tables, kitchen" would yield " kitchen", which matches no
    // branch. SkipEmptyParts makes the empty list of a trade such as SERVICE run the loop zero
    // times.
    for (const QString& name : utf8(names).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The names are the ones ProfileModules::has accepts. There is no final else, so an
        // unknown or misspelt name is dropped silently and its module stays off. A new module
        // needs a branch here before a row can switch it on.
        if (name == QLatin1String("lots"))
            modules.lots = true;
        else if (name == QLatin1String("variants"))
            modules.variants = true;
        else if (name == QLatin1String("serials"))
            modules.serials = true;
        else if (name == QLatin1String("tables"))
            modules.tables = true;
        else if (name == QLatin1String("kitchen"))
            modules.kitchen = true;
        else if (name == QLatin1String("scale"))
            modules.scale = true;
    }
    return modules;
}

// Builds a text with all five languages, used for both labels and hints. Category names do not go
// through here because their rows have no kmr column.
LocalizedText fiveLanguages(const char* ar, const char* ckb, const char* kmr, const char* en, const char* de)
{
    return { { QStringLiteral("ar"), utf8(ar) }, { QStringLiteral("ckb"), utf8(ckb) },
        { QStringLiteral("kmr"), utf8(kmr) }, { QStringLiteral("en"), utf8(en) }, { QStringLiteral("de"), utf8(de) } };
}

// Joins the two tables into finished profiles. It runs once, from businessProfiles(), so the
// nested search through all categories for each trade is paid a single time. BUTCHER, for example,
// comes out with the units kg, g and piece, only the scale flag set, and eight categories from
// lamb to misc.
std::vector<BusinessProfile> buildProfiles()
{
    std::vector<BusinessProfile> profiles;
    // The number of profiles is known from the table, so the vector allocates once and moves no
    // finished profile while growing.
    profiles.reserve(std::size(kProfiles));
    for (const ProfileRow& row : kProfiles) {
        // A new object for each row, so units and categories start empty and nothing carries over
        // from the trade before.
        BusinessProfile profile;
        profile.key = utf8(row.key);
        profile.labelI18n = fiveLanguages(row.ar, row.ckb, row.kmr, row.en, row.de);
        profile.hintI18n = fiveLanguages(row.hintAr, row.hintCkb, row.hintKmr, row.hintEn, row.hintDe);
        profile.icon = utf8(row.icon);
        profile.defaultUnit = utf8(row.defaultUnit);
        // Skipping empty parts keeps a doubled blank in the table from adding a nameless unit.
        for (const QString& unit : utf8(row.units).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            profile.units.push_back(unit);
        profile.posLayout = row.layout;
        // Replaces all six flags at once, so a module that the row does not name is false.
        profile.modules = modulesOf(row.modules);
        for (const CategoryRow& category : kCategories) {
            // Compares the whole key with letter case. Reading the type as Latin-1 is enough
            // because the trade keys are plain ASCII, unlike the display texts.
            if (profile.key != QLatin1String(category.type))
                continue;
            // The braces fill ProfileCategory in the order of its members: key, names, colour. The
            // row has the colour before the names, so the arguments do not follow the columns, and
            // reordering the struct's members would break this call.
            profile.categories.push_back(ProfileCategory { utf8(category.key),
                { { QStringLiteral("ar"), utf8(category.ar) }, { QStringLiteral("ckb"), utf8(category.ckb) },
                    { QStringLiteral("en"), utf8(category.en) }, { QStringLiteral("de"), utf8(category.de) } },
                utf8(category.color) });
        }
        // Moves the profile to avoid copying its texts and lists; it is not used again in this
        // round.
        profiles.push_back(std::move(profile));
    }
    return profiles;
}

} // namespace

// The one source of profiles, which the other lookups go through. The vector is const and lives
// until the program's static objects are destroyed, so callers may keep references and pointers to
// its elements that long without owning them.
const std::vector<BusinessProfile>& businessProfiles()
{
    // Initialised on the first call, not at program start, so code running during static
    // initialisation can call it too. C++ guarantees that the initialisation happens once even if
    // several threads arrive together; the others wait for it.
    static const std::vector<BusinessProfile> profiles = buildProfiles();
    return profiles;
}

// Returns the same vector, not a copy, so an element reached through either function has the same
// address.
const std::vector<BusinessProfile>& profileList()
{
    return businessProfiles();
}

// For callers that must tell an unknown trade from a known one. The match is exact: "CAFE" is
// found, while "cafe" or "CAFE " gives a null pointer. The pointer refers into the shared vector
// and must not be deleted.
const BusinessProfile* findBusinessProfile(const QString& key)
{
    // A linear search is enough for a table this small, and it returns the first match, so a
    // second row with the same key would never be reached by key.
    for (const BusinessProfile& profile : businessProfiles()) {
        if (profile.key == key)
            return &profile;
    }
    return nullptr;
}

// Always yields a profile, so the caller needs no null check but cannot see that the fallback was
// used: "pharmacy" in lower case gives SUPERMARKET. Use findBusinessProfile where that difference
// matters.
const BusinessProfile& profileFor(const QString& key)
{
    if (const BusinessProfile* profile = findBusinessProfile(key))
        return *profile;
    // front() needs a non-empty vector, which holds as long as kProfiles has at least one row.
    return businessProfiles().front();
}

// For a key that may be absent. No key and an unknown key end at the same first profile, the
// latter by way of the QString overload.
const BusinessProfile& profileFor(const std::optional<QString>& key)
{
    // *key is a QString, so the call picks the other overload exactly and does not come back here
    // through a conversion to optional.
    return key ? profileFor(*key) : businessProfiles().front();
}

} // namespace tarlex
