/*
 * Turns two constant tables into the one EnterpriseTable that Enterprises() hands out. BuildTable
 * joins kRows, the model's figures, and kData, the screen's, by position, and DataLine lays out
 * each screen row as text. The result is built on the first call of Enterprises() and shared by
 * const reference afterwards, so changes belong in the constant tables.
 */
#include "core/enterprise_table.h"

#include <cstdint>
#include <cstdio>

namespace veloran {

namespace {

struct EnterpriseRow {
  // A view of a string literal, which lives as long as the program, so copies of the view stay
  // valid.
  std::string_view Name;
  Real6 Popularity;
  std::int32_t CapitalOffered;
};

// The demand weights are decimal constants of the model, held as their nearest Real6.
constexpr EnterpriseRow kRows[EnterpriseCount] = {
    {"Banka", Real6::FromDecimal("9"), 250000},
    {"Mlekarna", Real6::FromDecimal("4"), 110525},
    {"Interhotel", Real6::FromDecimal("9"), 9985},
    {"Automobilka", Real6::FromDecimal("6"), 221045},
    {"Autodoprava", Real6::FromDecimal("2"), 47215},
    {"Strojirny", Real6::FromDecimal("4"), 126050},
    {"Mlyny a pekarny", Real6::FromDecimal("5"), 187000},
    {"Stavebni podnik", Real6::FromDecimal("1"), 57050},
    {"Masokombinat", Real6::FromDecimal("3"), 28690},
    {"Papirny", Real6::FromDecimal("5"), 35126},
    {"Pivovar", Real6::FromDecimal("9"), 32531},
    {"Obrabeci stroje", Real6::FromDecimal("5"), 343994},
    {"Statni statek", Real6::FromDecimal("0.8"), 103000},
    {"Prumyslove stavby", Real6::FromDecimal("2"), 67000},
    {"Statni lazne", Real6::FromDecimal("7"), 66225},
    {"Drubezarske zavody", Real6::FromDecimal("5"), 11415},
    {"Vydavatelstvi POP", Real6::FromDecimal("5"), 483},
    {"Obchodni dum", Real6::FromDecimal("2"), 32366},
    {"Tezke strojirny", Real6::FromDecimal("6"), 600000},
    {"Zelezarny", Real6::FromDecimal("5"), 470000},
    {"Zahradnictvi", Real6::FromDecimal("3"), 12854},
    {"Tiskarny", Real6::FromDecimal("6"), 10088},
    {"Textilni zavody", Real6::FromDecimal("4.5"), 56873},
    {"Sklarny", Real6::FromDecimal("5"), 32358},
    {"Chemicke zavody", Real6::FromDecimal("5"), 747800},
    {"Odevni zavody", Real6::FromDecimal("3"), 59000},
    {"Cestovni kancelar", Real6::FromDecimal("5"), 98000},
    {"Projekcni ustav", Real6::FromDecimal("1.5"), 12000},
    {"Cernouhelny dul", Real6::FromDecimal("6"), 780000},
    {"Spoje", Real6::FromDecimal("6"), 520000},
    {"Elektrotechnika", Real6::FromDecimal("3"), 172000},
    {"Bytovy podnik", Real6::FromDecimal("0.5"), 5500},
};

// The economic data of the data screen. Its names and its voucher-assets figures are the
// screen's own and do not always match the model's table above.
struct DataRow {
  // A plain C string because DataLine passes it to snprintf's %s, which needs the terminating
  // null.
  const char* Name;
  long TotalAssets;
  long AssetsOffered;
  // AssetsOffered as a rounded percentage of TotalAssets, stored and not computed: 187000 of
  // 988590 is 18.9 and stands as 19. A change to either figure has to be carried over here by
  // hand.
  long Percent;
  long Sales;
  long Profit;
  long Loans;
  long Employees;
};

// The rows must keep the order of kRows, since nothing but the index links them: a row moved in
// one table alone would give an enterprise another one's data line.
constexpr DataRow kData[EnterpriseCount] = {
    {"Banka", 510200, 250000, 49, 302172, 112321, 0, 380},
    {"Mlekarna", 117580, 110525, 94, 164610, 11824, 4256, 355},
    {"Interhotel", 99855, 9985, 10, 64890, 45798, 0, 195},
    {"Automobilka", 2210451, 221045, 10, 2258650, 55890, 987560, 8120},
    {"Autodoprava", 472153, 47215, 10, 229104, 1208, 0, 682},
    {"Strojirny", 129948, 126050, 97, 109890, 20173, 67890, 580},
    {"Mlyny a pekarny", 988590, 187000, 19, 491877, 68910, 188210, 1610},
    {"Stavebni podnik", 63389, 57050, 90, 71110, 5190, 12500, 450},
    {"Masokombinat", 191267, 28690, 15, 375280, 6780, 34800, 420},
    {"Papirny", 58544, 35126, 60, 62348, 8497, 17800, 210},
    {"Pivovar", 325313, 32531, 10, 180064, 57990, 31780, 412},
    {"Obrabeci stroje", 354633, 343994, 97, 320166, 93375, 139965, 1955},
    {"Statni statek", 105974, 102795, 97, 15616, -6014, 15218, 246},
    {"Prumyslove stavby", 74448, 67003, 90, 58122, 8972, 9149, 328},
    {"Statni lazne", 220970, 66278, 30, 70780, 8229, 28000, 995},
    {"Drubezarske zavody", 76100, 11415, 15, 84858, 6799, 25526, 255},
    {"Vydavatelstvi POP", 1380, 483, 35, 1980, 89, 4890, 24},
    {"Obchodni dum", 107880, 32366, 30, 278719, 3228, 57904, 680},
    {"Tezke strojirny", 1405319, 600000, 43, 1031037, 79692, 6280520, 5480},
    {"Zelezarny", 1240452, 469180, 38, 1064165, 210084, 452148, 2925},
    {"Zahradnictvi", 13252, 12854, 97, 3391, 396, 431, 40},
    {"Tiskarny", 100876, 10088, 10, 82770, 18338, 21078, 495},
    {"Textilni zavod", 299363, 59873, 20, 269262, 14538, 68726, 1570},
    {"Sklarny", 64717, 32358, 50, 55001, 3724, 21027, 735},
    {"Chemicke zavody", 1869346, 747800, 40, 1677748, 123993, 556105, 2912},
    {"Odevni zavod", 73591, 58872, 80, 60505, 2935, 19300, 721},
    {"Cestovni kancelar", 490000, 98000, 20, 1075131, 110189, 0, 1280},
    {"Projekcni ustav", 12574, 11945, 95, 1752, 195, 0, 32},
    {"Cernouhelny dul", 1595510, 781800, 49, 879265, 211834, 301515, 2890},
    {"Spoje", 650187, 520150, 80, 438830, 47915, 69010, 5215},
    {"Elektrotechnika", 491428, 172000, 35, 218560, 13972, 190850, 3210},
    {"Bytovy podnik", 56700, 55000, 97, 20650, 1830, 0, 101},
};

std::string DataLine(const DataRow& row) {
  char text[128];
  // The widths add up to 19 + 7 + 9 + 5 + 9 + 8 + 8 + 6 = 71 characters. They are minimums: a
  // value that outgrows its field pushes the rest of its line to the right and out of the columns.
  const int length = std::snprintf(text, sizeof text, "%-19s%7ld%9ld%5ld%9ld%8ld%8ld%6ld", row.Name,
                                   row.TotalAssets, row.AssetsOffered, row.Percent, row.Sales,
                                   row.Profit, row.Loans, row.Employees);
  // snprintf returns the length without the terminating null, and the full length even when the
  // text is cut, so a line has to stay below 128 characters.
  return std::string(text, static_cast<std::size_t>(length));
}

EnterpriseTable BuildTable() {
  EnterpriseTable table;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    // The arrays count from 0 and the table from 1: s = 32 reads kRows[31], Bytovy podnik.
    const EnterpriseRow& row = kRows[s - 1];
    table.EnterpriseName[s] = row.Name;
    table.Popularity[s] = row.Popularity;
    table.CapitalOffered[s] = FromInt(row.CapitalOffered);
    table.EconomicDataLine[s] = DataLine(kData[s - 1]);
  }
  return table;
}

}  // namespace

const EnterpriseTable& Enterprises() {
  // A local static is initialised by one thread while others wait, so first calls from several
  // threads still build a single table.
  static const EnterpriseTable table = BuildTable();
  return table;
}

}  // namespace veloran
