-- Schemas of the ERP and the application role.
-- Roles belong to the whole cluster, so the role is created only when missing:
-- the load runs again for every database of the same cluster.

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'karvo_user') THEN
    CREATE ROLE karvo_user NOLOGIN;
  END IF;
END
$$;

-- The loading user must be able to SET ROLE karvo_user.
DO $$
BEGIN
  IF NOT pg_has_role(current_user, 'karvo_user', 'MEMBER') THEN
    EXECUTE format('GRANT karvo_user TO %I', current_user);
  END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS karvo;
CREATE SCHEMA IF NOT EXISTS karvo_mat;
CREATE SCHEMA IF NOT EXISTS karvo_ger;
CREATE SCHEMA IF NOT EXISTS karvo_ven;
CREATE SCHEMA IF NOT EXISTS karvo_fis;
CREATE SCHEMA IF NOT EXISTS karvo_fin;
