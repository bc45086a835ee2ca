-- The sample the PostgreSQL tests read: 1,000 customers with an integer key, a text name, a city, money, a
-- flag and a date.
CREATE TABLE customers (
  id integer PRIMARY KEY,
  name varchar(40) NOT NULL,
  city text,
  balance numeric(12, 2),
  active boolean,
  since date
);
INSERT INTO customers
SELECT i, 'Customer ' || i, 'City ' || (i % 7), i * 1.25, i % 2 = 1, DATE '2000-01-01' + (i - 1)
FROM generate_series(1, 1000) AS i;
ANALYZE customers;
